// korvant - searches over a bounded graph: traversal, reachability, shortest paths, topological order
#pragma once

// Every family of searches, one header each, and korvant::search over them
// all. A unit that needs one family may include its header alone.
#include <korvant/detail/language.hpp> // before anything that needs C++20

#include <korvant/shortest_paths.hpp>
#include <korvant/topological_order.hpp>
#include <korvant/traversal.hpp>
#include <korvant/workspace.hpp>

namespace korvant {

// The searches over instances of korvant::graph, with the errors of the
// instance Site, over a graph of either form. Every search takes its working
// memory from a workspace made beforehand, with its capacity at creation
// (workspace_type, from a memory resource) or as a template argument
// (inline_workspace_type), like the containers, and allocates nothing while
// it runs. Usable in constant expressions where the graph is.
//
// A search costs what it reaches: the workspace stamps each vertex a search
// touches with that search's generation, so a search that reaches k
// vertices reads and writes the state of those k and of the edges out of
// them, never a pass over every vertex of the graph or the workspace (but
// topological_order, which orders every vertex).
//
// Every search takes a const graph: it keeps what it has visited in the
// workspace, and only a search given a graph that is not const leaves marks
// on it (below), so threads with workspaces of their own may search one
// const graph at once. Marks carry an epoch (graph.hpp), so a search sets
// exactly the marks of what it reached without unmarking the others one by
// one. A search keeps its state in the workspace until it has succeeded:
// one that raises, or whose visit throws, leaves the graph's marks, the
// caller's queues and the workspace's last shortest paths as they were.
//
// Keys go where the caller wants them: into a key queue (emptied first), a
// visit (a callable, which may return false to stop the search), an output
// iterator, or a std::span of keys.
//
//   using routes = korvant::graph<city, city, distance, cityname, korvant::instance{"APP.ROUTES"}>;
//   using searches = korvant::search<routes, korvant::instance{"APP.SEARCH"}>;
//   searches::workspace_type work{25};
//   searches::shortest_paths(map, city::atlanta, work);
//   std::optional<distance> far = searches::distance_to(map, work, city::utica);
template <typename Graph, instance Site = instance::anonymous("SEARCH")>
struct search : traversal_search<Graph, Site>,
                shortest_path_search<Graph, Site>,
                topological_search<Graph, Site> {
  using base_type = search_base<Graph, Site>;
  // The graph instance searched.
  using unit_type = Graph;
  using key_type = typename Graph::key_type;
  using weight_type = typename Graph::weight_type;
  using key_queue = typename Graph::key_queue;
  using capacity_error = typename base_type::capacity_error;
  using weight_error = typename base_type::weight_error;
  using cycle_error = typename base_type::cycle_error;
  template <std::size_t Extent>
  using basic_workspace_type = typename base_type::template basic_workspace_type<Extent>;
  using workspace_type = typename base_type::workspace_type;
  template <std::size_t Capacity>
  using inline_workspace_type = typename base_type::template inline_workspace_type<Capacity>;

  using traversal_search<Graph, Site>::breadth_first;
  using traversal_search<Graph, Site>::depth_first;
  using traversal_search<Graph, Site>::reachable;
  using traversal_search<Graph, Site>::find_path;
  using shortest_path_search<Graph, Site>::shortest_paths;
  using shortest_path_search<Graph, Site>::shortest_path;
  using shortest_path_search<Graph, Site>::distance_to;
  using shortest_path_search<Graph, Site>::parent_of;
  using shortest_path_search<Graph, Site>::route_to;
  using topological_search<Graph, Site>::topological_order;
  using topological_search<Graph, Site>::find_cycle;
};

} // namespace korvant
