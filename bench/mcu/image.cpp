// The firmware image each unit is linked into: main hands the unit's work a
// value the compiler cannot know. Built without KORVANT_MCU_UNIT it is the
// empty image whose size every figure is taken from.
#if defined(KORVANT_MCU_UNIT)
int mcu_work(int value);
#endif

volatile int input = 1;

int main() {
#if defined(KORVANT_MCU_UNIT)
  return mcu_work(input);
#else
  return input;
#endif
}
