#!/bin/sh
# The example programs' whole output against the expected files: the road
# map's route and length, its picture in DOT, and the route chain's picture.
# usage: examples_check.sh ROAD_MAP ROUTE_CHAIN DATA_DIR
set -eu
road_map=$1
route_chain=$2
data=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$road_map" "$scratch/road_map.dot" >"$scratch/road_map.out"
cmp "$scratch/road_map.out" "$data/road_map.out"
cmp "$scratch/road_map.dot" "$data/road_map.dot"
"$route_chain" >"$scratch/route_chain.dot"
cmp "$scratch/route_chain.dot" "$data/route_chain.dot"
echo "the examples' output and pictures are as expected"
