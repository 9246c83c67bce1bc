// The start-up bench's anchor: a process that links SDL's libraries as a game usually does,
// starts SDL with no subsystem and ends. bench/core/startup.py times the game's start against it.
#include <SDL.h>

int main(int, char**) {
  if (SDL_Init(0) != 0) return 1;
  SDL_Quit();
  return 0;
}
