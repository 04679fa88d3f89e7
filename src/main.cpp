// Calcorra's entry point.
#include <cstdio>

int main() {
  std::puts("calcorra " CALCORRA_VERSION);
  return 0;
}
