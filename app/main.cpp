// Placeholder until the command line lands: builds the world and runs headless frames.
#include "engine/core/world.h"
int main() {
  ms::engine::World w;
  for (int i = 0; i < 3; ++i) w.RunFrame(1.f / 30.f);
  return 0;
}
