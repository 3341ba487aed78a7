/*
 * Narrates the page texts of a package on a few threads and sorts the results by question. Each
 * page becomes a Job, the threads take jobs from a shared counter, and results are gathered only
 * after all of them have been joined.
 */
#include "service/authoring/package_narration.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <stdexcept>
#include <thread>

namespace pondrix::content {
namespace {

// Enough to hide the synthesiser's start-up, few enough to leave a shared machine room.
constexpr unsigned kMaxNarrators = 4;

// Points into the package, which must stay unchanged while the jobs run. The failure is kept here
// because an exception leaving a thread would end the program.
struct Job {
  const QuestionFolder* question;
  const PageText* page;
  narration::PageNarration voice;
  std::exception_ptr failure;
};

void narrate(const narration::NarrationTools& tools, Job& job) {
  try {
    job.voice = narration::narrate_page(tools, job.page->passages);
  } catch (const std::exception& e) {
    job.failure = std::make_exception_ptr(
        std::runtime_error((job.question->dir / (job.page->stem + "_words.txt")).generic_string() +
                           ": cannot be narrated: " + e.what()));
  }
}

}  // namespace

std::vector<QuestionNarration> narrate_package(const AuthorPackage& package) {
  std::vector<Job> jobs;
  for (const QuestionFolder& q : package.questions) {
    for (const PageText& page : q.page_texts) jobs.push_back({&q, &page, {}, nullptr});
  }
  std::vector<QuestionNarration> out(package.questions.size());
  if (jobs.empty()) return out;
  const std::optional<narration::NarrationTools> tools = narration::find_narration_tools();
  if (!tools) throw std::runtime_error("the speech synthesiser is no longer installed");

  // Each increment hands out a different index, so no two threads touch the same job.
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) narrate(*tools, jobs[i]);
  };
  const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxNarrators);
  std::vector<std::thread> narrators;
  // Starts at 1 because the calling thread works too: ten pages on eight processors give three new
  // threads.
  for (unsigned i = 1; i < std::min<std::size_t>(count, jobs.size()); ++i)
    narrators.emplace_back(work);
  work();
  for (std::thread& t : narrators) t.join();

  for (Job& job : jobs) {
    // Going in job order, the first failed page of the package is reported, whichever thread
    // failed first.
    if (job.failure) std::rethrow_exception(job.failure);
    const auto index = static_cast<std::size_t>(job.question - package.questions.data());
    out[index].emplace(job.page->stem, std::move(job.voice));
  }
  return out;
}

}  // namespace pondrix::content
