#pragma once
// The one function through which the game (Scripts/) is wired into the program: it registers
// the game's scenes ("First", "Main") and whatever else the game sets up on the current world.
void RegisterGame();
