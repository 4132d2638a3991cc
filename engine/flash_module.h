// The module that shows are created from, loaded at start-up when the program asks for shows.
#pragma once
#include "platform/types.h"

int LoadFlashModule(const char* path);
int UnloadFlashModule();

// True between LoadFlashModule and UnloadFlashModule.
bool IsShowSupported();
platform::HMODULE GetFlashModule();
