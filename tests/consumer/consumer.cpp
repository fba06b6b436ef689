// Uses the containers over types of its own: a graph of rooms keyed by name,
// and a queue of jobs.
#include <korvant/graph.hpp>
#include <korvant/queue.hpp>

#include <cstdio>
#include <string>

namespace {

// Runs both containers once, draining a room's neighbours through a key queue and filling a job
// queue past its room, then turns what came out into the exit status.
struct room {
  std::string name;
  int floor;
};

std::string room_name(const room& r) { return r.name; }

struct job {
  int id;
  double cost;
};

using house = korvant::graph<room, std::string, int, room_name, korvant::instance{"CONSUMER.HOUSE"}>;
using jobs = korvant::queue<job, korvant::instance{"CONSUMER.JOBS"}>;

} // namespace

int main() {
  house::graph_type rooms{8};
  rooms.add_vertex({"hall", 0});
  rooms.add_vertex({"kitchen", 0});
  rooms.add_vertex({"attic", 2});
  rooms.add_edge({"hall", "kitchen"}, 3);
  rooms.add_edge({"hall", "attic"}, 12);
  house::key_queue::queue_type doors{8};
  rooms.get_adjacent_vertices("hall", doors);
  std::string through;
  // Each name is followed by a space, so the text compared below, "kitchen attic ", ends in one.
  while (!doors.empty()) {
    std::string next;
    doors.dequeue(next);
    through += next + ' ';
  }

  jobs::queue_type pending{2};
  pending.enqueue({1, 0.5});
  pending.enqueue({2, 1.5});
  bool overflowed = false;
  try {
    // The queue has room for two, so this third job must raise; if it doesn't, overflowed stays
    // false and the run fails.
    pending.enqueue({3, 2.5});
  } catch (const jobs::overflow& raised) {
    overflowed = std::string{raised.full_name()} == "CONSUMER.JOBS.OVERFLOW";
  }
  // Starts with id 0, so the 1 checked below can only have come from the queue.
  job first{0, 0};
  pending.dequeue(first);

  const bool right =
      through == "kitchen attic " && rooms.weight_of({"hall", "attic"}) == 12 && overflowed && first.id == 1;
  std::printf("%s\n", right ? "consumer: ok" : "consumer: wrong");
  return right ? 0 : 1;
}
