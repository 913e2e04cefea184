// The help screens' files.
#pragma once

constexpr const char* kKeyboardHelpText = "./fichas/txt/keyboard.txt";
constexpr const char* kMouseHelpText = "./fichas/txt/mouse.txt";
constexpr const char* kTextIndexFile = "./Fichas/txt/txt.ini";
constexpr const char* kOverviewTextPattern = "./fichas/txt/overview%02d.txt";
