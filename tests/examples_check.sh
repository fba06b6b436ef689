#!/bin/sh
# The example programs' whole output against the expected files: the road
# map's route and length, its picture in DOT, the route chain's picture, and
# the routes over a grid read from a DIMACS file.
# usage: examples_check.sh ROAD_MAP ROUTE_CHAIN DIMACS_ROUTES DATA_DIR
set -eu
road_map=$1
route_chain=$2
dimacs_routes=$3
data=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$road_map" "$scratch/road_map.dot" >"$scratch/road_map.out"
cmp "$scratch/road_map.out" "$data/road_map.out"
cmp "$scratch/road_map.dot" "$data/road_map.dot"
"$route_chain" >"$scratch/route_chain.dot"
cmp "$scratch/route_chain.dot" "$data/route_chain.dot"
"$dimacs_routes" "$scratch/grid.gr" >"$scratch/dimacs_routes.out"
cmp "$scratch/dimacs_routes.out" "$data/dimacs_routes.out"
echo "the examples' output and pictures are as expected"
