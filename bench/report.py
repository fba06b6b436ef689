#!/usr/bin/env python3
"""Turns Google Benchmark JSON from runs of korvant_bench into the tables of
docs/performance.md and a plot of the graph operations' cost per vertex count.

Each run measured korvant and its peers back to back, one operation and size
at a time. A ratio is taken within each run, and the tables give the median
ratio over the runs with its spread (minimum to maximum); times are medians.

usage: bench/report.py PLOT.svg RESULTS.json [RESULTS.json ...]
"""
import json
import math
import re
import sys


def load(path):
    """{(benchmark, implementation, size): nanoseconds per item}, for one run"""
    with open(path) as f:
        data = json.load(f)
    results = {}
    for run in data["benchmarks"]:
        if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
            continue
        match = re.match(r"BM_(\w+)<(\w+)>/(\d+)(?:/(\d+))?", run["name"])
        if not match:
            continue
        name, implementation, size, capacity = match.groups()
        per_item = 1e9 / run["items_per_second"]
        # The program's sizes: a queue of 25, a graph of 20 vertices in 25 slots.
        program = (capacity is not None and capacity != size) or (capacity is None and size == "25")
        results[(name, implementation, "program" if program else int(size))] = per_item
    return results


def median(values):
    values = sorted(values)
    middle = len(values) // 2
    return values[middle] if len(values) % 2 else (values[middle - 1] + values[middle]) / 2


def time(runs, key):
    """The median time over the runs, or None where a run lacks it."""
    values = [run[key] for run in runs if key in run]
    return median(values) if values else None


def ratio(runs, ours, theirs):
    """'median (min–max)' of ours / theirs, each ratio within one run."""
    values = [run[ours] / run[theirs] for run in runs if ours in run and theirs in run]
    if not values:
        return "—"
    return f"{median(values):.2f} ({min(values):.2f}–{max(values):.2f})"


def table(runs, operations, peers, size):
    rows = ["| operation | korvant (ns) | " + " | ".join(f"{p} (ns) | ratio to {p}" for p in peers) + " |",
            "|---|---:|" + "---:|---:|" * len(peers)]
    for op in operations:
        ours = (op, operations[op], size)
        if time(runs, ours) is None:
            continue
        cells = [f"{time(runs, ours):,.2f}"]
        for peer in peers:
            theirs = (op, peer, size)
            value = time(runs, theirs)
            cells += [f"{value:,.2f}", ratio(runs, ours, theirs)] if value else ["—", "—"]
        rows.append(f"| {op} | " + " | ".join(cells) + " |")
    return "\n".join(rows)


def graph_table(runs, operations, size):
    """korvant's two lookups beside the peer, each with its ratio to the peer."""
    rows = ["| operation | linear (ns) | ratio | indexed (ns) | ratio | Boost.Graph + map (ns) |",
            "|---|---:|---:|---:|---:|---:|"]
    for op in operations:
        peer = (op, "boost_graph", size)
        cells = []
        for implementation in ("korvant_graph", "korvant_indexed"):
            ours = (op, implementation, size)
            value = time(runs, ours)
            cells += [f"{value:,.2f}" if value else "—", ratio(runs, ours, peer)]
        peer_time = time(runs, peer)
        cells.append(f"{peer_time:,.2f}" if peer_time else "—")
        rows.append(f"| {op.replace('graph_', '')} | " + " | ".join(cells) + " |")
    return "\n".join(rows)


def plot(results, path):
    operations = ["graph_add_vertex", "graph_add_edge", "graph_weight_of", "graph_get_adjacent_vertices"]
    colours = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd"]
    series = {}
    for (name, implementation, size), value in results.items():
        if name in operations and size != "program":
            series.setdefault((name, implementation), []).append((size, value))
    points = [p for s in series.values() for p in s]
    if not points:
        return
    width, height, margin = 760, 480, 70
    xs = [math.log10(p[0]) for p in points]
    ys = [math.log10(p[1]) for p in points]
    x0, x1 = min(xs), max(xs)
    y0, y1 = math.floor(min(ys)), math.ceil(max(ys))

    def sx(v):
        return margin + (math.log10(v) - x0) / (x1 - x0) * (width - 2 * margin)

    def sy(v):
        return height - margin - (math.log10(v) - y0) / (y1 - y0) * (height - 2 * margin)

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           'font-family="sans-serif" font-size="12">',
           f'<rect width="{width}" height="{height}" fill="white"/>',
           f'<text x="{width / 2}" y="20" text-anchor="middle" font-size="14">'
           'Graph operations: nanoseconds per operation against vertices (log–log)</text>']
    for decade in range(y0, y1 + 1):
        y = sy(10 ** decade)
        out.append(f'<line x1="{margin}" y1="{y:.1f}" x2="{width - margin}" y2="{y:.1f}" stroke="#ddd"/>')
        out.append(f'<text x="{margin - 8}" y="{y + 4:.1f}" text-anchor="end">{10 ** decade:g}</text>')
    for size in sorted({p[0] for p in points}):
        x = sx(size)
        out.append(f'<line x1="{x:.1f}" y1="{margin}" x2="{x:.1f}" y2="{height - margin}" stroke="#eee"/>')
        out.append(f'<text x="{x:.1f}" y="{height - margin + 18}" text-anchor="middle">{size}</text>')
    out.append(f'<text x="{width / 2}" y="{height - 20}" text-anchor="middle">vertices (capacity the same)</text>')
    for i, op in enumerate(operations):
        for implementation, dash in (("korvant_graph", ""), ("korvant_indexed", ' stroke-dasharray="1,3"'),
                                     ("boost_graph", ' stroke-dasharray="6,4"')):
            data = sorted(series.get((op, implementation), []))
            if not data:
                continue
            path_points = " ".join(f"{sx(s):.1f},{sy(v):.1f}" for s, v in data)
            out.append(f'<polyline points="{path_points}" fill="none" stroke="{colours[i]}" stroke-width="2"{dash}/>')
        y = margin + 16 * i
        out.append(f'<line x1="{margin + 10}" y1="{y}" x2="{margin + 40}" y2="{y}" stroke="{colours[i]}" stroke-width="2"/>')
        out.append(f'<text x="{margin + 46}" y="{y + 4}">{op.replace("graph_", "")}</text>')
    y = margin + 16 * len(operations)
    out.append(f'<text x="{margin + 10}" y="{y + 4}">solid: korvant, linear lookup; dotted: korvant, indexed lookup;</text>')
    out.append(f'<text x="{margin + 10}" y="{y + 20}">dashed: Boost.Graph adjacency_matrix + unordered_map</text>')
    out.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def main():
    runs = [load(path) for path in sys.argv[2:]]
    print(f"Over {len(runs)} runs: times are medians; a ratio is the median of the runs' ratios "
          "(minimum–maximum).\n")
    results = runs
    print("Queue, capacity 25 (per item):\n")
    print(table(results, {"queue_fill_drain": "korvant_queue", "queue_steady": "korvant_queue"},
                ["std_queue", "boost_ring"], "program"))
    graph_ops = ["graph_add_vertex", "graph_rebuild", "graph_add_edge", "graph_weight_of", "graph_get_adjacent_vertices",
                 "graph_retrieve", "graph_marks"]
    print("\nGraph, 20 vertices in 25 slots (per operation):\n")
    print(graph_table(results, graph_ops, "program"))
    for size in (256, 2048):
        print(f"\nGraph, {size} vertices (per operation):\n")
        print(graph_table(results, graph_ops, size))
    print("\nSearches (per search):\n")
    print(table(results, {"search_breadth_first": "korvant_search", "search_shortest_paths": "korvant_search"},
                ["boost_search"], 20))
    for size in (256, 2048):
        print(table(results, {"search_breadth_first": "korvant_search", "search_shortest_paths": "korvant_search"},
                    ["boost_search"], size))
    plot({key: time(runs, key) for key in runs[0]}, sys.argv[1])


if __name__ == "__main__":
    main()
