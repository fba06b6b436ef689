// The forms of each container, for tests that run over all of them from one
// table: capacity given at creation (storage from a memory resource), and
// capacity as a template argument (storage inside the object); and for the
// graph, each of these with its edges in lists instead of a matrix. A test
// names a capacity at run time; the inline forms pick their instantiation
// from a list fixed at compile time, so a test's capacities must be on it. A
// call may name the list it needs (capacities<1, 2, 5, 12>): each entry
// instantiates the test's body once more, and nested calls multiply them.
//
// A sparse graph here has room for capacity² edges, as many as a matrix has
// cells, so that it behaves as the matrix graph in every test over the
// forms; running out of edge room is tested on its own.
#pragma once

#include <korvant/algorithms.hpp>
#include <korvant/graph.hpp>
#include <korvant/queue.hpp>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>

namespace forms {

template <std::size_t... N>
using capacities = std::index_sequence<N...>;
using all_capacities = capacities<1, 2, 3, 4, 5, 7, 8, 12, 25, 33, 64, 1024>;

// Calls f(std::integral_constant<std::size_t, N>) for the N on the list that
// equals capacity.
template <std::size_t... N, typename F>
void with_capacity(capacities<N...> /*list*/, int capacity, F&& f) {
  if (!((capacity == static_cast<int>(N) ? (f(std::integral_constant<std::size_t, N>{}), true) : false) ||
        ...)) {
    ADD_FAILURE() << "no inline form of capacity " << capacity << " on the call's list (tests/forms.hpp)";
  }
}

// A new container of either form: capacity given, or checked against the type's.
template <typename Container>
std::unique_ptr<Container> make(int capacity) {
  if constexpr (std::is_constructible_v<Container, int, int>) {
    return std::make_unique<Container>(capacity, capacity * capacity);
  } else if constexpr (std::is_constructible_v<Container, int>) {
    return std::make_unique<Container>(capacity);
  } else {
    auto made = std::make_unique<Container>();
    if constexpr (requires { made->max_size(); }) {
      EXPECT_EQ(made->max_size(), capacity);
    } else if constexpr (requires { made->max_vertices(); }) {
      EXPECT_EQ(made->max_vertices(), capacity);
    } else {
      EXPECT_EQ(made->capacity(), capacity);
    }
    return made;
  }
}

struct at_creation {
  static constexpr const char* name = "capacity at creation";

  // The container types, for tests with one capacity throughout.
  template <typename Queue, std::size_t Capacity>
  using queue_t = typename Queue::queue_type;
  template <typename Graph, std::size_t Capacity>
  using graph_t = typename Graph::graph_type;
  template <typename Search, std::size_t Capacity>
  using workspace_t = typename Search::workspace_type;

  template <typename Queue, typename List = all_capacities, typename F>
  static void queue(int capacity, F&& f) {
    typename Queue::queue_type q{capacity};
    f(q);
  }
  template <typename Graph, typename List = all_capacities, typename F>
  static void graph(int capacity, F&& f) {
    auto g = std::make_unique<typename Graph::graph_type>(capacity);
    f(*g);
  }
  template <typename Search, typename F>
  static void workspace(int capacity, F&& f) {
    typename Search::workspace_type work{capacity};
    f(work);
  }
};

// Made on the heap: a graph's matrix may be too big for a test's stack.
struct inside {
  static constexpr const char* name = "storage inside";

  template <typename Queue, std::size_t Capacity>
  using queue_t = typename Queue::template inline_queue_type<Capacity>;
  template <typename Graph, std::size_t Capacity>
  using graph_t = typename Graph::template inline_graph_type<Capacity>;
  template <typename Search, std::size_t Capacity>
  using workspace_t = typename Search::template inline_workspace_type<Capacity>;

  template <typename Queue, typename List = all_capacities, typename F>
  static void queue(int capacity, F&& f) {
    with_capacity(List{}, capacity, [&](auto n) {
      auto q = std::make_unique<typename Queue::template inline_queue_type<n()>>();
      f(*q);
    });
  }
  template <typename Graph, typename List = all_capacities, typename F>
  static void graph(int capacity, F&& f) {
    with_capacity(List{}, capacity, [&](auto n) {
      auto g = std::make_unique<typename Graph::template inline_graph_type<n()>>();
      f(*g);
    });
  }
  template <typename Search, typename F>
  static void workspace(int capacity, F&& f) {
    with_capacity(all_capacities{}, capacity, [&](auto n) {
      auto work = std::make_unique<typename Search::template inline_workspace_type<n()>>();
      f(*work);
    });
  }
};

// The graph with its edges in lists, in each form; queues and workspaces as above.
struct sparse_at_creation : at_creation {
  static constexpr const char* name = "sparse, capacity at creation";

  template <typename Graph, std::size_t Capacity>
  using graph_t = typename Graph::sparse_graph_type;

  template <typename Graph, typename List = all_capacities, typename F>
  static void graph(int capacity, F&& f) {
    auto g = std::make_unique<typename Graph::sparse_graph_type>(capacity, capacity * capacity);
    f(*g);
  }
};
struct sparse_inside : inside {
  static constexpr const char* name = "sparse, storage inside";

  template <typename Graph, std::size_t Capacity>
  using graph_t = typename Graph::template inline_sparse_graph_type<Capacity, Capacity * Capacity>;

  template <typename Graph, typename List = all_capacities, typename F>
  static void graph(int capacity, F&& f) {
    with_capacity(List{}, capacity, [&](auto n) {
      auto g = std::make_unique<typename Graph::template inline_sparse_graph_type<n(), n() * n()>>();
      f(*g);
    });
  }
};

using both = ::testing::Types<at_creation, inside>;
// For tests of graphs: both forms, each with either storage.
using graph_forms = ::testing::Types<at_creation, inside, sparse_at_creation, sparse_inside>;

struct form_name {
  template <typename Form>
  static std::string GetName(int /*index*/) {
    const std::string name = Form::name;
    const std::string form = name.ends_with("storage inside") ? "Inside" : "AtCreation";
    return name.starts_with("sparse") ? "Sparse" + form : form;
  }
};

} // namespace forms
