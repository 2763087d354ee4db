// ROM sets and scripts written into a fresh temporary folder.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fixtures {

// A temporary folder removed with its files when the object goes.
class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
void write_text(const std::string& path, const std::string& text);
std::string read_text(const std::string& path);

// The sizes of a complete, acceptable ROM set; a size below 0 leaves the file out.
std::map<std::string, long> rom_set_sizes();
// Writes the set; every byte is the low byte of its offset XOR a per-file value.
void write_rom_set(const std::string& dir, const std::map<std::string, long>& sizes);
uint8_t fill_byte(const std::string& name, uint64_t offset);

}  // namespace fixtures
