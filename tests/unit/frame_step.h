#pragma once
// The fixed frame step the tests run the world at: 30 frames a second, as the game.
inline constexpr float kStep = 1.f / 30.f;
