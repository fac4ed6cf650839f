// The game's behaviours, one folder per subsystem. Each class registers itself with the host's
// class registry beside its definition; scenes attach them by class name.
#pragma once
