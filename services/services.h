// The outside services the game reaches: the game-services client (sign-in, leaderboard) and the
// rewarded-video service. Interfaces the behaviours call, and the local implementations that ship.
#pragma once
