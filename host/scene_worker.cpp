/*
 * Runs jobs one at a time on a single background thread, each either copying a scene from a
 * prototype or destroying one. Callers append closures to a deque under the mutex and wake the
 * thread, which takes them in the order queued. A copy's result or exception comes back through a
 * future, while a scene being freed reports nothing.
 */
#include "host/scene_worker.h"

#include "host/object.h"
#include "host/scene.h"
#include "host/scene_copy.h"

namespace host {

SceneWorker& SceneWorker::instance() {
  static SceneWorker worker;
  return worker;
}

// The thread may enter run() before this constructor returns, so thread_ has to stay the last
// member declared: the mutex, conditions, queue and flags are then ready for it.
SceneWorker::SceneWorker() : thread_([this] { run(); }) {}

SceneWorker::~SceneWorker() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

std::future<std::unique_ptr<Scene>> SceneWorker::copy(std::shared_ptr<const ScenePrototype> prototype) {
  const uint64_t count = prototype->objectsPerCopy();
  const uint64_t first = OffThreadObjects::reserveIds(count);
  // Shared because std::function needs a copyable callable, and a promise can only be moved.
  auto result = std::make_shared<std::promise<std::unique_ptr<Scene>>>();
  std::future<std::unique_ptr<Scene>> answer = result->get_future();
  {
    const std::lock_guard lock(mutex_);
    jobs_.emplace_back([prototype = std::move(prototype), result, first, count]() mutable {
      std::unique_ptr<Scene> scene;
      std::exception_ptr error;
      try {
        const OffThreadObjects ids(first, count);
        scene = prototype->copy();
        if (scene) scene->noteIds();
      } catch (...) {
        error = std::current_exception();
      }
      // Let go of the prototype before the answer is out: the main thread holds it until then, so
      // that its objects are always freed there.
      prototype.reset();
      if (error) result->set_exception(error);
      else result->set_value(std::move(scene));
    });
  }
  wake_.notify_one();
  return answer;
}

void SceneWorker::free(std::unique_ptr<Scene> scene) {
  if (!scene) return;
  auto held = std::make_shared<std::unique_ptr<Scene>>(std::move(scene));
  {
    const std::lock_guard lock(mutex_);
    jobs_.emplace_back([held] {
      // No ids are taken while freeing.
      const OffThreadObjects offMain(0, 0);
      held->reset();
    });
  }
  wake_.notify_one();
}

void SceneWorker::drain() {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough: the running job has already left it, and only busy_ still shows
  // it.
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void SceneWorker::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping, with nothing left to do
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    lock.unlock();
    job();
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
}

}  // namespace host
