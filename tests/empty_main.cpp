// The floor for heap use: a program that does nothing, linked with the same C++ runtime.
int main() { return 0; }
