/*
 * Connects behaviours to the engine that runs their scene, delivers messages by method name and
 * turns exceptions into log lines. The service calls go through engine(), which throws when the
 * scene has no engine. Messages look the method up in each receiver's class info and dispatch it
 * at once, while a step that throws ends up in reportFailedStep.
 */
#include "host/behaviour.h"

#include <cstdio>
#include <stdexcept>

#include "host/engine.h"
#include "host/kept_lookup.h"
#include "host/log.h"
#include "host/registry.h"

namespace host {

const char* Behaviour::kindName() const {
  return classInfo_ ? classInfo_->name.c_str() : "behaviour";
}

unsigned Behaviour::steps() const {
  // Without class info the overridden steps are unknown, so all are claimed and no pass skips the
  // behaviour.
  return classInfo_ ? classInfo_->steps : kEveryStep;
}

Engine& Behaviour::engine() const {
  Engine* e = gameObject().scene().engine();
  if (!e)
    throw std::logic_error(std::string(kindName()) + " on \"" + gameObject().path() +
                           "\": its scene runs in no engine");
  return *e;
}

GameObject& Behaviour::find(std::string_view nameOrPath) const {
  return engine().find(nameOrPath);
}

GameObject& KeptLookup::lookUp(const Behaviour& self) {
  Engine& e = self.engine();
  found_ = e.tryFind(path_);
  // A miss leaves found_ null and the stamp untouched; the second search is there to throw the
  // usual error.
  if (!found_) return e.find(path_);  // a failure as find's
  // The stamp records the scene's state for which found_ was looked up.
  stamp_ = e.scene().findStamp();
  return *found_;
}

std::vector<GameObject*> Behaviour::findWithTag(const std::string& tag) const {
  return engine().scene().findWithTag(tag);
}

void Behaviour::sendMessage(const std::string& nameOrPath, const std::string& method) const {
  sendMessageTo(find(nameOrPath), method, std::nullopt);
}

void Behaviour::sendMessage(const std::string& nameOrPath, const std::string& method, int arg) const {
  sendMessageTo(find(nameOrPath), method, arg);
}

void Behaviour::invoke(const std::string& method, float delay) {
  // The last argument is the repeat rate, 0 here, where invokeRepeating passes its own.
  engine().schedule(*this, method, delay, 0);
}

void Behaviour::invokeRepeating(const std::string& method, float delay, float rate) {
  engine().schedule(*this, method, delay, rate);
}

GameObject& Behaviour::instantiate(const ObjectRef& templ, Vec3 position, float rotation) {
  return engine().instantiate(templ, position, rotation);
}

void Behaviour::destroy(GameObject& object) const {
  engine().destroy(object);
}

// Builds one line such as: error: bad value (Door on "Hall/Door", message open). Being noexcept,
// it must let nothing escape, so the outer catch also covers failures while building strings or
// writing the log.
void reportFailedStep(const GameObject& o, std::string_view who, std::string_view step,
                      std::exception_ptr failure, std::string_view method) noexcept {
  try {
    std::string where = std::string(who) + " on \"" + o.path() + "\", " + std::string(step);
    if (!method.empty()) where += " " + std::string(method);
    std::string line;
    try {
      // Rethrowing is the way to get at the type and text of an exception held by pointer.
      std::rethrow_exception(failure);
    } catch (const LookupError& e) {
      line = "lookup failed: " + std::string(e.what()) + " (" + where + ")";
    } catch (const std::exception& e) {
      line = "error: " + std::string(e.what()) + " (" + where + ")";
    } catch (...) {
      line = "error: an exception of unknown kind (" + where + ")";
    }
    if (Engine* e = o.scene().engine())
      e->log.write(line);
    else
      std::fprintf(stderr, "%s\n", line.c_str());
  } catch (...) {
    // Out of memory while reporting: nothing more can be said.
  }
}

void sendMessageTo(GameObject& target, const std::string& method, std::optional<int> arg) {
  bool received = false;
  for (Behaviour* b : target.behaviours()) {
    const MethodInfo* m = b->classInfo().method(method);
    if (!m) continue;
    // Set before the dispatch, so a method that fails still counts as a receiver. Behaviours
    // lacking the method are passed over, and the log line below appears only when all of them
    // lack it.
    received = true;
    Engine::dispatch(*b, *m, arg, "message");
  }
  if (!received)
    if (Engine* e = target.scene().engine())
      e->log.write("message " + method + " to \"" + target.path() + "\" found no receiver");
}

}  // namespace host
