// The same work over std::queue<int>, for scale.
#include <queue>

int mcu_work(int value) {
  std::queue<int> q;
  q.push(value);
  q.push(value + 1);
  int sum = q.front();
  q.pop();
  sum += q.front();
  q.pop();
  return sum + (q.empty() ? 2 : 0);
}
