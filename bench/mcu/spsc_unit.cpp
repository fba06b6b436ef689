// The hand-off queue as firmware uses it: an interrupt handler puts samples
// in, the main loop takes them out. Storage inside, a constinit object, the
// producer's and the consumer's operations all called; errors handed to a
// handler of the program's.
#define KORVANT_NO_MEMORY_RESOURCE 1
#include <korvant/spsc_queue.hpp>

namespace {

// KORVANT_MCU_ONE_CORE takes the form for an interrupt on the main loop's own
// core, which orders the hand-over by the compiler alone.
#if defined(KORVANT_MCU_ONE_CORE)
using samples = korvant::spsc_queue<int, korvant::instance{"MCU.SAMPLES"}, korvant::handoff_cores::one_core>;
#else
using samples = korvant::spsc_queue<int, korvant::instance{"MCU.SAMPLES"}>;
#endif
constinit samples::inline_queue_type<25> from_adc;
volatile int adc_data = 0; // stands for the converter's data register

} // namespace

extern "C" [[noreturn]] void mcu_halt(const korvant::error& failure);

// The interrupt handler: never blocks, never raises; a sample that finds the
// queue full is dropped and counted.
extern "C" void adc_handler() {
  static int dropped = 0;
  const int sample = adc_data;
  if (!from_adc.try_enqueue(sample)) {
    ++dropped;
  }
}

// The main loop's side.
int mcu_work(int value) {
  korvant::set_error_handler(mcu_halt);
  adc_data = value;
  adc_handler(); // here called directly; in firmware, from the vector table
  int sum = 0;
  int sample = 0;
  while (from_adc.try_dequeue(sample)) {
    sum += sample;
  }
  if (from_adc.length() > 1) {
    from_adc.dequeue(sample);
    sum += sample;
  }
  sum += (from_adc.full() ? 1 : 0) + (from_adc.empty() ? 2 : 0);
  if (sum > 100) {
    from_adc.clear();
  }
  from_adc.enqueue(sum); // the producer's raising form, for its size
  return sum;
}
