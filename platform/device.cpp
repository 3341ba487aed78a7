/*
 * Supplies the day of the month, set or taken from the local clock, and an identifier that lasts
 * between runs. load_or_create_id returns the stored identifier if is_id accepts it; otherwise it
 * makes one with random_id and stores it through a temporary file and a rename.
 */
#include "platform/device.h"

#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>

namespace px {

namespace {

constexpr size_t kIdLength = 32;

bool is_id(const std::string& s) {
  if (s.size() != kIdLength) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string random_id() {
  static const char* digits = "0123456789abcdef";
  std::random_device source;
  std::string id;
  while (id.size() < kIdLength) {
    uint32_t bits = source();
    // One 32-bit draw gives eight hex digits, lowest four bits first, so four draws fill the 32
    // characters.
    for (int i = 0; i < 8 && id.size() < kIdLength; i++, bits >>= 4) id += digits[bits & 15];
  }
  return id;
}

}  // namespace

int Device::day_of_month() const {
  if (day_) return *day_;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_mday;
}

std::string Device::load_or_create_id(const std::string& file) {
  {
    std::ifstream in(file);
    std::string stored;
    // A missing, empty or malformed first line falls through to a new identifier.
    if (in && std::getline(in, stored) && is_id(stored)) return stored;
  }
  std::string id = random_id();
  // Kept beside the documents so the identifier stays the same from run to run; a file
  // that cannot be written only costs that stability.
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(file);
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  fs::path temp = target;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << id << '\n';
  }
  fs::rename(temp, target, ec);
  if (ec) fs::remove(temp, ec);
  return id;
}

}  // namespace px
