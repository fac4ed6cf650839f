// Lookups and message dispatch in small and large scenes. Targets: a scene 100 times larger costs
// at most 1.5 times more per lookup; a message by name costs at most 20 times a direct virtual call.
#include <benchmark/benchmark.h>

#include "host/engine.h"
#include "host/registry.h"

namespace {

class Target : public host::Behaviour {
 public:
  int hits = 0;
  // Not inlined, so that the reference below measures a real virtual call rather than an increment
  // the compiler folded into the loop.
  [[gnu::noinline]] virtual void poke() { ++hits; }
  static void registerClass(host::ClassBuilder<Target>& c) { c.method("poke", &Target::poke); }
};
const host::ClassRegistration<Target> registration("BenchTarget");

// A scene of `n` objects in groups of ten under parents, ten of them tagged "buildings".
std::unique_ptr<host::Scene> makeScene(int n) {
  auto s = std::make_unique<host::Scene>("bench");
  host::GameObject* parent = nullptr;
  for (int i = 0; i < n; ++i) {
    if (i % 10 == 0) parent = &s->create("group" + std::to_string(i / 10));
    host::GameObject& o = s->create("object" + std::to_string(i), parent);
    if (i % (n / 10) == 0) o.setTag("buildings");
  }
  s->create("Canvas-top");
  host::GameObject& energy = s->create("energy", s->find("Canvas-top"));
  energy.addComponent(host::ClassRegistry::instance().find("BenchTarget")->make());
  return s;
}

void BM_LookupByName(benchmark::State& state) {
  auto s = makeScene(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(s->find("energy"));
}
BENCHMARK(BM_LookupByName)->Arg(20)->Arg(2000);

void BM_LookupByPath(benchmark::State& state) {
  auto s = makeScene(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(s->find("/Canvas-top/energy"));
}
BENCHMARK(BM_LookupByPath)->Arg(20)->Arg(2000);

void BM_LookupByTag(benchmark::State& state) {
  auto s = makeScene(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(s->findWithTag("buildings"));
}
BENCHMARK(BM_LookupByTag)->Arg(20)->Arg(2000);

void BM_MessageByName(benchmark::State& state) {
  host::Engine engine({});
  engine.startScene(makeScene(static_cast<int>(state.range(0))));
  host::GameObject& energy = engine.find("energy");
  const std::string message = "poke";
  for (auto _ : state) host::sendMessageTo(energy, message, std::nullopt);
}
BENCHMARK(BM_MessageByName)->Arg(20)->Arg(2000);

void BM_DirectVirtualCall(benchmark::State& state) {
  auto s = makeScene(20);
  Target* t = s->find("energy")->tryGet<Target>();
  for (auto _ : state) {
    benchmark::DoNotOptimize(t);
    t->poke();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DirectVirtualCall);

}  // namespace
