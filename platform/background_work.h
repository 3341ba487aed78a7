#pragma once
// Work off the main thread: the store's database statements and the pictures they
// decode and write, which would otherwise hold frames for as long as they take. Jobs
// run one at a time, in the order asked, on one worker thread, as a series of steps;
// what a job hands back (its results, a step's rows) is delivered on the main thread by
// pump(), in the order it was handed, within a time budget per frame, so that neither
// the work nor its deliveries hold a frame long. A job touches no display object and no
// app state: only what it was given, and the files and database below them; what it
// holds is let go on the worker, so it holds nothing of a screen but weak references.
// (The browser has no worker thread: its BackgroundWork, in backends/web, runs the
// steps from pump() within the same budget per frame.)

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace px {

class BackgroundWork {
 public:
  // One step of a job: a bounded piece of its work. True while more steps remain.
  using Step = std::function<bool()>;
  using Delivery = std::function<void()>;

  // Of a 33 ms frame, what pump() spends on deliveries (and, in the browser, on steps).
  static constexpr std::chrono::milliseconds kFrameBudget{8};

  BackgroundWork();
  // Lets the step under way finish and joins the worker; the steps not yet run and the
  // deliveries not yet made are dropped.
  ~BackgroundWork();
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // Queues a job of steps, run until one returns false. run(), pump() and in_flight()
  // belong to the main thread.
  void run(Step step);
  // Queues a job of one step whose result goes to `on_done` on the main thread.
  template <class Result>
  void run(std::function<Result()> work, std::function<void(Result)> on_done);

  // Called from a step: `delivery` runs on the main thread at a coming pump(), after
  // everything delivered before it.
  void deliver(Delivery delivery);

  // Delivers what is ready, on the calling (main) thread, for at most kFrameBudget (one
  // delivery at least, so that a long one cannot stall the others for good).
  void pump();
  // Jobs not yet finished and deliveries not yet made.
  size_t in_flight() const;
  // Waits until a delivery is ready or `at_most` has passed: for a loop that has
  // nothing to do but wait for outside work (the headless driver's settle). The
  // browser's work is stepped by pump(), so there it returns at once.
  void wait_for_delivery(std::chrono::milliseconds at_most);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// `on_done` moves on into the delivery, so that what it holds is let go on the main
// thread; what `work` holds is let go on the worker.
template <class Result>
void BackgroundWork::run(std::function<Result()> work, std::function<void(Result)> on_done) {
  run([this, work = std::move(work), on_done = std::move(on_done)]() mutable {
    deliver([on_done = std::move(on_done), result = std::make_shared<Result>(work())] {
      on_done(std::move(*result));
    });
    return false;
  });
}

}  // namespace px
