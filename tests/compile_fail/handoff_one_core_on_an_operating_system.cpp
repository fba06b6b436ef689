// EXPECT: a one_core hand-off queue relies on its two sides sharing one core
// Threads of an operating system may run on several cores, where an index
// published with the compiler's ordering alone is not seen in order.
#include <korvant/spsc_queue.hpp>

korvant::spsc_queue<int, korvant::instance::anonymous("Q"), korvant::handoff_cores::one_core>::queue_type
    samples{4};
