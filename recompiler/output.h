// Writes the generated sources: 16 units of routines and the entry table.
#pragma once

#include <string>

#include "recompiler/program.h"
#include "recompiled/entry_table.h"

constexpr int unit_count = 16;

// Writes unit_00.cpp .. unit_15.cpp and entry_table.cpp into the folder. A file whose
// text did not change is left alone, so the build recompiles only what changed.
// A non-empty prefix goes before the table's names (prefix + "entry_table", ...), so
// that a test can link its own routines beside the program's.
bool write_sources(const std::string& folder, const program& p,
                   const rom_fingerprint& program_rom, const rom_fingerprint& system_rom,
                   const std::string& prefix = "");

// Writes a file unless it already holds exactly this text.
bool write_if_changed(const std::string& path, const std::string& text);
