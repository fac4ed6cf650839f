#include "host/behaviour.h"

#include "host/engine.h"
#include "host/log.h"
#include "host/registry.h"

namespace host {

const char* Behaviour::kindName() const { return classInfo_ ? classInfo_->name.c_str() : "behaviour"; }

unsigned Behaviour::steps() const { return classInfo_ ? classInfo_->steps : kEveryStep; }

Engine& Behaviour::engine() const { return Engine::current(); }

GameObject& Behaviour::find(std::string_view nameOrPath) const { return engine().find(nameOrPath); }

std::vector<GameObject*> Behaviour::findWithTag(const std::string& tag) const {
  return engine().scene().findWithTag(tag);
}

void Behaviour::sendMessage(const std::string& nameOrPath, const std::string& method) const {
  sendMessageTo(find(nameOrPath), method, std::nullopt);
}

void Behaviour::sendMessage(const std::string& nameOrPath, const std::string& method, int arg) const {
  sendMessageTo(find(nameOrPath), method, arg);
}

void Behaviour::invoke(const std::string& method, float delay) { engine().schedule(*this, method, delay, 0); }

void Behaviour::invokeRepeating(const std::string& method, float delay, float rate) {
  engine().schedule(*this, method, delay, rate);
}

GameObject& Behaviour::instantiate(const ObjectRef& templ, Vec3 position, float rotation) {
  return engine().instantiate(templ, position, rotation);
}

void Behaviour::destroy(GameObject& object) const { engine().destroy(object); }

void sendMessageTo(GameObject& target, const std::string& method, std::optional<int> arg) {
  bool received = false;
  for (Behaviour* b : target.behaviours()) {
    const MethodInfo* m = b->classInfo().method(method);
    if (!m) continue;
    received = true;
    Engine::dispatch(*b, *m, arg, "message");
  }
  if (!received) Log::write("message " + method + " to \"" + target.path() + "\" found no receiver");
}

}  // namespace host
