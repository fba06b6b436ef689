// The floor: a ring of 25 ints written by hand, as firmware writes one, with
// its full and empty checks, doing the inline queue unit's work. Its state on
// entry is whatever earlier calls left, so no check can be folded away.
namespace {

struct ring {
  int items[25];
  unsigned front = 0;
  unsigned count = 0;
  bool put(int item) {
    if (count == 25) {
      return false;
    }
    unsigned slot = front + count;
    items[slot >= 25 ? slot - 25 : slot] = item;
    ++count;
    return true;
  }
  bool take(int& item) {
    if (count == 0) {
      return false;
    }
    item = items[front];
    front = front + 1 == 25 ? 0 : front + 1;
    --count;
    return true;
  }
};
ring jobs;

} // namespace

int mcu_work(int value) {
  int sum = jobs.put(value) ? 0 : 1;
  if (jobs.put(value + 1)) {
    ++sum;
  }
  int item = 0;
  if (jobs.take(item)) {
    sum += item;
  }
  if (jobs.take(item)) {
    sum += item;
  }
  sum += (jobs.count == 25 ? 1 : 0) + (jobs.count == 0 ? 2 : 0);
  if (value > 100) {
    jobs.count = 0;
    jobs.front = 0;
  }
  return sum;
}
