#pragma once

// Builds the application object, runs the event loop and returns the exit code.
int launchKestrelbox(int argc, char *argv[]);
