#pragma once
// State that the areas of the simulated service keep, one object of each
// type: the world keeps what outlives a log-on (a forum joined stays
// joined), each session what lasts until its log-off (the forum the user is
// in). An area defines its own struct and asks for it by type; the first
// request makes it, default-constructed.
//
//   struct ForumWorld { std::map<std::string, Member> members; };
//   ForumWorld& w = world.state.Get<ForumWorld>();

#include <map>
#include <memory>
#include <typeindex>
#include <typeinfo>

namespace kv::hostsim {

class StateStore {
 public:
  template <class T>
  T& Get() {
    std::unique_ptr<Base>& slot = items_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_unique<Holder<T>>();
    return static_cast<Holder<T>&>(*slot).value;
  }
  // The object when it was made, else nullptr.
  template <class T>
  const T* Find() const {
    auto it = items_.find(std::type_index(typeid(T)));
    return it == items_.end() ? nullptr : &static_cast<const Holder<T>&>(*it->second).value;
  }

 private:
  struct Base {
    virtual ~Base() = default;
  };
  template <class T>
  struct Holder : Base {
    T value{};
  };
  std::map<std::type_index, std::unique_ptr<Base>> items_;
};

}  // namespace kv::hostsim
