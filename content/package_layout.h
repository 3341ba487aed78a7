#pragma once
// Where an installed package lives: every path of its unpacked folders (relative to
// the documents directory), its archive file names (in the temporary directory) and
// their addresses below the content service's base URL. No other code builds these
// names. Every function refuses (nullopt) a name that is not safe as a path part and
// a question or pondrix number below 1.

#include <optional>
#include <string>
#include <string_view>

namespace pondrix::layout {

using Path = std::optional<std::string>;

// Index archive, unpacked: `<name>_index/`.
Path index_folder(std::string_view name);
Path index_csv_file_name(std::string_view name);          // <name>_index.csv
Path index_csv(std::string_view name);                    // <name>_index/<name>_index.csv
Path index_picture(std::string_view name, int question);  // <name>_index/<name>_index<N>.png

// Question archive N, unpacked: `<name>_pdx<N>/`.
Path question_folder(std::string_view name, int question);
Path question_background(std::string_view name, int question);       // <N>bg.jpg
Path question_page(std::string_view name, int question);             // <N>lp.png
Path pondrix_page(std::string_view name, int question, int k);       // <N>dx<k>.png
Path pondrix_thumbnail(std::string_view name, int question, int k);  // <N>dx<k>ks.png
Path pondrix_large(std::string_view name, int question, int k);      // <N>dx<k>kb.jpg
Path truth_page(std::string_view name, int question);                // <N>truth.jpg
// The narration beside a page's picture, a stem plus `_voice` and ".txt" (timing) or
// ".mp3" (sound): the question page, pondrix k and the truth page.
Path question_voice(std::string_view name, int question, const char* ext);  // question_voice
Path pondrix_voice(std::string_view name, int question, int k,
                   const char* ext);                                     // pondrix<k>_voice
Path truth_voice(std::string_view name, int question, const char* ext);  // truth_voice

// Archives: file names in the temporary directory and paths below the base URL.
Path index_archive(std::string_view name);                            // <name>_index.zip
Path question_archive(std::string_view name, int question);           // <name>_pdx<N>.zip
Path index_archive_url_path(std::string_view name);                   // <name>/<name>_index.zip
Path question_archive_url_path(std::string_view name, int question);  // <name>/<name>_pdx<N>.zip

}  // namespace pondrix::layout
