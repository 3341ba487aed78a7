#pragma once
// What the fault tests share: a database as a reader's device holds it after some use,
// made by the store's own operations on the app's real resources, and a reading of
// every stored row, to show that a fault lost or changed nothing.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"

namespace pondrix::faults {

// Installed, with two questions, question 1 unpacked and question 2 not yet.
inline const std::string kInstalledPackage = "sea";
inline const std::vector<std::string> kInstalledQuestions = {
    "Why do whales sing?", "Why is the sea salty, and not sweet?"};
// Listed by the service, not yet installed.
inline const std::string kListedPackage = "sky";

// The app's folders with the checkout's resources.
px::Files app_files(const std::filesystem::path& documents, const std::filesystem::path& temp);

// A first launch, a catalogue refresh that lists both packages and sets the counts of
// the built-in one, then the installed package's index and its first question.
void fill_store(px::Files& files);

// Every row of the three tables in table and id order: the table's name, then each
// value as "<type>:<text>", so that 0 and "0" tell apart.
using Row = std::vector<std::string>;
std::vector<Row> stored_rows(const px::Files& files);

// SQLite's own check of the file: "ok" when it is sound.
std::string integrity(const px::Files& files);

}  // namespace pondrix::faults
