// An instance name is a constant: one longer than instance::max_name is
// refused where it is written, never cut.
// 96 characters, one more than instance::max_name.
// EXPECT: instance_name_longer_than_max_name
#include <korvant/queue.hpp>
using jobs = korvant::queue<
    int,
    korvant::instance{
        "APP.AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}>;
jobs::queue_type queue{1};
