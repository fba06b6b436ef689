// EXPECT: copyable
// A queue hands out copies of its items, so its elements must be copyable.
#include <korvant/queue.hpp>
#include <memory>

korvant::queue<std::unique_ptr<int>>::queue_type pointers{4};
