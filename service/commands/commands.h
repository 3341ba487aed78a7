#pragma once
// The subcommands of pondrix-content. Each takes the arguments after its name and
// returns the process exit status: 0 done, 1 refused or failed, 2 wrong usage.

#include <string>
#include <vector>

namespace pondrix::content {

using Arguments = std::vector<std::string>;

int run_add_package(const Arguments& args);
int run_update_package(const Arguments& args);
int run_check(const Arguments& args);
int run_preview(const Arguments& args);
int run_add_question(const Arguments& args);
int run_set_active(const Arguments& args);
int run_unpublish(const Arguments& args);
int run_list(const Arguments& args);
int run_serve(const Arguments& args);
int run_migrate(const Arguments& args);

}  // namespace pondrix::content
