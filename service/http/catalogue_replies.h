#pragma once
// The bodies of the app's JSON endpoints. Every value goes out as a JSON string, as
// the app reads all of them as text; "no data" stands for an empty answer where the
// app expects it.

#include <string>
#include <vector>

#include "service/store/content_store.h"

namespace pondrix::content {

inline constexpr const char* kNoData = "no data";

// One package record, "{...}"; the catalogue replies are arrays of these. It is the
// head, which holds the picture, followed by the tail, which holds the rest: counts
// that change are put in by building a new tail behind the same head.
std::string package_record_json(PackageRecord package);
std::string package_record_head(const std::string& img_base64);  // "{"img":"…","
std::string package_record_tail(const PackageRecord& package);   // "…}", no picture
// Each counter record carries the package's version as well: the counters are what
// every device reads of every package on each refresh, so a device learns there that a
// package it holds was updated.
std::string counter_records_json(const std::vector<CounterRecord>& counters);
std::string open_question_records_json(const std::vector<OpenQuestion>& questions);
std::string like_record_json(const std::string& name);

}  // namespace pondrix::content
