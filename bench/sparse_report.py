#!/usr/bin/env python3
"""Tables and plot of the sparse graph benchmark (bench/sparse_run).

usage: bench/sparse_report.py PLOT.svg RESULTS.json [RESULTS.json ...]

Prints, for every operation and graph, the median time of korvant and of each
peer with the allocations one operation makes, and korvant's ratio to the
fastest peer: the median of the runs' ratios, with the minimum and maximum;
then the bytes each graph holds, and korvant's ratio to the smallest. Draws
breadth-first time and bytes per vertex against vertices for both of
korvant's storages and the peers.
"""
import json
import math
import statistics
import sys

# The peers of every row; the walk also has Boost's CSR graph with a plain int
# weight and 32-bit numbers (boost_csr_int32), whose bytes are in the last table.
PEERS = ["boost_csr", "boost_csr_int32", "boost_adjacency_list", "lemon_static", "lemon_list"]
NAMES = {"korvant": "korvant, edge lists", "korvant_matrix": "korvant, matrix", "boost_csr": "Boost CSR",
         "boost_adjacency_list": "Boost adjacency_list", "lemon_static": "LEMON StaticDigraph",
         "lemon_list": "LEMON ListDigraph"}
COLOURS = {"korvant": "#d62728", "korvant_matrix": "#ff9896", "boost_csr": "#1f77b4",
           "boost_adjacency_list": "#aec7e8", "lemon_static": "#2ca02c", "lemon_list": "#98df8a"}


def load(paths):
    rows = {}
    for path in paths:
        for b in json.load(open(path))["benchmarks"]:
            op, kind, bits, who = b["name"].split("/")[:4]
            cell = rows.setdefault((op, kind, int(bits)), {}).setdefault(
                who, {"time": [], "allocs": 0, "bytes": 0, "settled": 0})
            cell["time"].append(b["real_time"])
            cell["allocs"] = b.get("allocs", 0)
            cell["bytes"] = b.get("bytes", 0)
            cell["settled"] = b.get("settled", 0)
    return rows


def amount(n):
    return f"{n / 1e6:.1f} M" if n >= 1e6 else f"{n / 1e3:.1f} k" if n >= 1e3 else f"{n:.0f}"


def ratio(seen, who):
    """who's time over the fastest peer's, run by run: the median and the spread."""
    ours = seen[who]["time"]
    ratios = [ours[i] / min(seen[p]["time"][i] for p in PEERS if p in seen) for i in range(len(ours))]
    return f"{statistics.median(ratios):.2f} ({min(ratios):.2f}–{max(ratios):.2f})"


def tables(rows):
    print("| operation | graph | vertices | korvant, hash index | korvant, numbered | Boost CSR"
          " | Boost CSR, `int`, 32-bit | Boost adjacency_list | LEMON StaticDigraph | LEMON ListDigraph"
          " | hash index / fastest peer | numbered / fastest peer |")
    print("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for (op, kind, bits), seen in rows.items():
        if op in ("scale", "bytes", "hub", "picture", "near", "far", "components", "own"):
            continue
        cells = [f"{statistics.median(seen[w]['time']):.2f} ms ({amount(seen[w]['allocs'])})" if w in seen else "–"
                 for w in ["korvant", "korvant_numbered"] + PEERS]
        print(f"| {op} | {kind} | 2^{bits} | " + " | ".join(cells) +
              f" | {ratio(seen, 'korvant')} | {ratio(seen, 'korvant_numbered')} |")
    print()
    print("| bytes held | graph | vertices | korvant, hash index | korvant, numbered | Boost CSR"
          " | Boost adjacency_list | LEMON StaticDigraph | LEMON ListDigraph"
          " | hash index / smallest peer | numbered / smallest peer |")
    print("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for (op, kind, bits), seen in rows.items():
        if op != "build":
            continue
        sizes = [seen[w]["bytes"] for w in ["korvant", "korvant_numbered"] + [p for p in PEERS if p != "boost_csr_int32"]]
        print(f"| | {kind} | 2^{bits} | " + " | ".join(f"{s / 1e6:.2f} MB" for s in sizes) +
              f" | {sizes[0] / min(sizes[2:]):.2f} | {sizes[1] / min(sizes[2:]):.2f} |")
    # korvant against itself: a hub filled in ascending and in descending
    # order, and a picture against one write of its text.
    pairs = [("hub", "ascending", "descending", "korvant", "korvant", "a hub of 32,768 edges, ascending / descending"),
             ("hub", "random", "descending", "korvant", "korvant", "the same hub, random order / descending"),
             ("hub", "random", "descending", "korvant_loaded", "korvant",
              "the same hub, random order by one load_edges / descending one at a time"),
             ("picture", "grid", "grid", "korvant", "one_write", "write_dot of a 500 x 500 grid / one write of its text")]
    shown = False
    for op, kind_a, kind_b, who_a, who_b, what in pairs:
        keys = [k for k in rows if k[0] == op]
        if not keys:
            continue
        first, second = rows.get((op, kind_a, keys[0][2]), {}), rows.get((op, kind_b, keys[0][2]), {})
        if who_a not in first or who_b not in second:
            continue  # results from before the row was measured
        a = first[who_a]["time"]
        b = second[who_b]["time"]
        if not shown:
            print()
            print("| korvant against itself | first (ms) | second (ms) | first / second |")
            print("|---|---:|---:|---:|")
            shown = True
        ratios = [a[i] / b[i] for i in range(len(a))]
        print(f"| {what} | {statistics.median(a):.2f} | {statistics.median(b):.2f} | "
              f"{statistics.median(ratios):.2f} ({min(ratios):.2f}–{max(ratios):.2f}) |")
    # Searches that cost what they reach: the same near queries at 2^16 and
    # at 2^20 and beside Boost's Dijkstra stopped at the target, A* beside
    # Dijkstra's method between far junctions, components found by a loop of
    # searches beside one walk of every edge.
    def cell(op, kind, bits, who):
        return rows.get((op, kind, bits), {}).get(who)
    reach = [("near queries, 2^20 / 2^16", ("near", "grid", 20, "korvant_numbered"), ("near", "grid", 16, "korvant_numbered")),
             ("near queries at 2^20, korvant / Boost's Dijkstra stopped at the target",
              ("near", "grid", 20, "korvant_numbered"), ("near", "grid", 20, "boost_csr")),
             ("far queries at 2^20, A* / Dijkstra's method", ("far", "grid", 20, "korvant_astar"),
              ("far", "grid", 20, "korvant_dijkstra")),
             ("a caller's breadth first by numbers / breadth_first, grid 2^20", ("own", "grid", 20, "korvant"),
              ("bfs", "grid", 20, "korvant")),
             ("a caller's breadth first by numbers / breadth_first, random 2^20", ("own", "random", 20, "korvant"),
              ("bfs", "random", 20, "korvant")),
             ("components of 2^19 pairs, const graph / one edges() walk", ("components", "pairs", 20, "korvant_const"),
              ("components", "pairs", 20, "walk")),
             ("components of 2^19 pairs, marks left / one edges() walk", ("components", "pairs", 20, "korvant_marked"),
              ("components", "pairs", 20, "walk"))]
    if all(cell(*a) and cell(*b) for _, a, b in reach):
        print()
        print("| searches that cost what they reach | first (ms) | second (ms) | first / second |")
        print("|---|---:|---:|---:|")
        for what, a, b in reach:
            ta, tb = cell(*a)["time"], cell(*b)["time"]
            ratios = [ta[i] / tb[i] for i in range(len(ta))]
            print(f"| {what} | {statistics.median(ta):.3f} | {statistics.median(tb):.3f} | "
                  f"{statistics.median(ratios):.2f} ({min(ratios):.2f}–{max(ratios):.2f}) |")
        print()
        print(f"Vertices settled by the last far query: A* {cell('far', 'grid', 20, 'korvant_astar')['settled']:,}, "
              f"Dijkstra's method {cell('far', 'grid', 20, 'korvant_dijkstra')['settled']:,}.")
    # Boost's CSR graph as small as it is made: the table above has it with a
    # weight property, whose record is padded to 8 bytes an edge.
    variants = [(key, seen) for key, seen in rows.items() if key[0] == "bytes"]
    if variants:
        print()
        print("| bytes held, int weights | graph | vertices | korvant, hash index | korvant, numbered"
              " | Boost CSR, weight property | Boost CSR, bundled int | Boost CSR, bundled int, 32-bit numbers"
              " | hash index / each of the three | numbered / each of the three |")
        print("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|")
        for (op, kind, bits), seen in variants:
            built = rows[("build", kind, bits)]
            sizes = [built["korvant"]["bytes"], built["korvant_numbered"]["bytes"], built["boost_csr"]["bytes"],
                     seen["boost_csr_int"]["bytes"], seen["boost_csr_int32"]["bytes"]]
            print(f"| | {kind} | 2^{bits} | " + " | ".join(f"{s / 1e6:.2f} MB" for s in sizes) + " | " +
                  " / ".join(f"{sizes[0] / s:.2f}" for s in sizes[2:]) + " | " +
                  " / ".join(f"{sizes[1] / s:.2f}" for s in sizes[2:]) + " |")


def plot(rows, path):
    # Breadth first over the random graphs of degree 8, at every size measured.
    series = {}
    for (op, kind, bits), seen in rows.items():
        if kind != "random8" or op not in ("bfs", "scale"):
            continue
        n = 2 ** bits
        for who, cell in seen.items():
            if who in COLOURS:  # the plot has the hash index's korvant beside the peers
                series.setdefault(who, []).append((n, statistics.median(cell["time"]) * 1e6 / n, cell["bytes"] / n))
    width, height, margin, gap = 900, 480, 60, 80
    bottom = height - 100  # the axes' foot: tick labels, the axis name and the legend below it
    panel = (width - 2 * margin - gap) / 2
    ns = [p[0] for s in series.values() for p in s]
    x0, x1 = math.log2(min(ns)), math.log2(max(ns))

    def sx(left, n):
        return left + (math.log2(n) - x0) / (x1 - x0) * panel

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           'font-family="sans-serif" font-size="12">',
           f'<rect width="{width}" height="{height}" fill="white"/>',
           f'<text x="{width / 2}" y="20" text-anchor="middle" font-size="14">'
           'Random graphs of out-degree 8: breadth first, and storage, per vertex (log scales)</text>']
    for index, (title, column) in enumerate((("nanoseconds per vertex, breadth first", 1),
                                             ("bytes held per vertex", 2))):
        left = margin + index * (panel + gap)
        values = [p[column] for s in series.values() for p in s if p[column] > 0]
        y0, y1 = math.floor(math.log10(min(values))), math.ceil(math.log10(max(values)))

        def sy(v, y0=y0, y1=y1):
            return bottom - (math.log10(v) - y0) / (y1 - y0) * (bottom - margin - 10)

        out.append(f'<text x="{left + panel / 2}" y="45" text-anchor="middle">{title}</text>')
        for decade in range(y0, y1 + 1):
            y = sy(10 ** decade)
            out.append(f'<line x1="{left}" y1="{y:.1f}" x2="{left + panel}" y2="{y:.1f}" stroke="#ddd"/>')
            out.append(f'<text x="{left - 6}" y="{y + 4:.1f}" text-anchor="end">{10 ** decade:g}</text>')
        for n in sorted(set(ns)):
            x = sx(left, n)
            out.append(f'<text x="{x:.1f}" y="{bottom + 16}" text-anchor="middle">2^{int(math.log2(n))}</text>')
        out.append(f'<text x="{left + panel / 2}" y="{bottom + 34}" text-anchor="middle">vertices</text>')
        for who, points in series.items():
            points = sorted(p for p in points if p[column] > 0)
            line = " ".join(f"{sx(left, p[0]):.1f},{sy(p[column]):.1f}" for p in points)
            out.append(f'<polyline points="{line}" fill="none" stroke="{COLOURS[who]}" stroke-width="2"/>')
    for i, who in enumerate(COLOURS):
        x = margin + 10 + (i % 3) * 260
        y = bottom + 62 + (i // 3) * 16
        out.append(f'<line x1="{x}" y1="{y}" x2="{x + 24}" y2="{y}" stroke="{COLOURS[who]}" stroke-width="2"/>')
        out.append(f'<text x="{x + 30}" y="{y + 4}">{NAMES[who]}</text>')
    out.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def main():
    rows = load(sys.argv[2:])
    print(f"Over {len(sys.argv) - 2} runs: times are medians, with the allocations one operation makes;"
          " a ratio is the median of the runs' ratios (minimum–maximum).\n")
    tables(rows)
    plot(rows, sys.argv[1])


if __name__ == "__main__":
    main()
