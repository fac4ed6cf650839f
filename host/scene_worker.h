// A thread that copies scenes ahead of their loads and frees the scenes left behind, so that a load
// on the main thread neither builds nor frees thousands of objects.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace host {

class Scene;
class ScenePrototype;

class SceneWorker {
 public:
  static SceneWorker& instance();
  SceneWorker();
  ~SceneWorker();  // finishes what was asked, then stops
  SceneWorker(const SceneWorker&) = delete;
  SceneWorker& operator=(const SceneWorker&) = delete;

  // A copy of the prototype, made on the worker with ids reserved now, so that they are the ids a
  // copy made at this point would take. The copy's objects are not in the weak-handle table until
  // the main thread calls enlist on it.
  std::future<std::unique_ptr<Scene>> copy(std::shared_ptr<const ScenePrototype> prototype);
  // The prototype must stay held elsewhere until the answer is taken.
  // Frees a scene on the worker: one that was never enlisted, or one the main thread has taken out
  // of the physics world and the audio and then delisted.
  void free(std::unique_ptr<Scene> scene);
  // Waits until everything asked so far is done.
  void drain();

 private:
  void run();
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false, stopping_ = false;
  std::thread thread_;
};

}  // namespace host
