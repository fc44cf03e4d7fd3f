#pragma once
// Intrusive reference counting.
//
// Ownership rule of the whole engine (and of the game's engine objects):
//  - A new object starts with a count of 0. Every owner retains it: a RefPtr, a
//    parent node (addChild), a running action list, an eng::Vector, the director.
//    When the last owner lets go the object is deleted. There is no autorelease pool.
//  - Factories (`T::create(...)`, eng::make<T>(...)) return RefPtr<T>. Keep the
//    result in `auto` or a RefPtr, or hand it straight to an owner:
//        auto s = Sprite::create("man_1.png");  layer->addChild(s, 10);
//        layer->addChild(Sprite::create("blank.png"));
//  - Raw pointers are non-owning views (getChildByTag, getParent, getTarget). A raw
//    pointer to a node stays valid while the node is owned (e.g. while it is a child).
//  - A temporary RefPtr does not convert to a raw pointer (that pointer would dangle
//    at the end of the statement); `Sprite* s = Sprite::create(...)` does not compile.
//    Engine calls that keep an object take RefPtr parameters, so both raw pointers and
//    fresh RefPtrs can be passed to them.
#include <cstddef>
#include <utility>
#include <vector>

namespace eng {

class Ref {
public:
    void retain() { ++count_; }
    // Deletes the object when the count reaches 0.
    void release();
    unsigned getReferenceCount() const { return count_; }

    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

protected:
    Ref() = default;
    virtual ~Ref();

private:
    unsigned count_ = 0;
};

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
    RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U>
    RefPtr(const RefPtr<U>& o) : p_(o.get()) { if (p_) p_->retain(); }
    template <class U>
    RefPtr(RefPtr<U>&& o) noexcept : p_(o.detach()) {}
    ~RefPtr() { if (p_) p_->release(); }

    RefPtr& operator=(RefPtr o) noexcept { std::swap(p_, o.p_); return *this; }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const& { return p_; }
    operator T*() const&& = delete;

    // Gives up ownership without releasing (used by converting moves).
    T* detach() { T* p = p_; p_ = nullptr; return p; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

template <class T, class U>
bool operator==(const RefPtr<T>& a, const RefPtr<U>& b) { return a.get() == b.get(); }
template <class T, class U>
bool operator!=(const RefPtr<T>& a, const RefPtr<U>& b) { return a.get() != b.get(); }
template <class T, class U>
bool operator==(const RefPtr<T>& a, const U* b) { return a.get() == b; }
template <class T, class U>
bool operator!=(const RefPtr<T>& a, const U* b) { return a.get() != b; }
template <class T>
bool operator==(const RefPtr<T>& a, std::nullptr_t) { return a.get() == nullptr; }
template <class T>
bool operator!=(const RefPtr<T>& a, std::nullptr_t) { return a.get() != nullptr; }

// Builds a T, runs its init(args...) and returns it, or null when init fails
// (the half-built object is deleted). The usual body of a `create` factory.
template <class T, class... Args>
RefPtr<T> make(Args&&... args) {
    RefPtr<T> obj(new T());
    if (!obj->init(std::forward<Args>(args)...)) return nullptr;
    return obj;
}

// Ordered list of owned objects (the game's "engine arrays": zombies, missiles...).
// Iteration yields RefPtr<T>; erase while iterating a copy (`auto snapshot = list;`,
// or a VectorSnapshot where the copy would be made again and again).
template <class T>
class Vector {
public:
    using Items = std::vector<RefPtr<T>>;

    void pushBack(RefPtr<T> obj) {
        if (!obj) return;
        items_.push_back(std::move(obj));
        touch();
    }
    void insert(size_t index, RefPtr<T> obj) {
        if (!obj || index > items_.size()) return;
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(obj));
        touch();
    }
    // Removes the first occurrence; false when absent.
    bool eraseObject(const T* obj) {
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            if (it->get() == obj) {
                items_.erase(it);
                touch();
                return true;
            }
        }
        return false;
    }
    void erase(size_t index) {
        if (index >= items_.size()) return;
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        touch();
    }
    void clear() {
        items_.clear();
        touch();
    }

    T* at(size_t index) const { return index < items_.size() ? items_[index].get() : nullptr; }
    T* front() const { return items_.empty() ? nullptr : items_.front().get(); }
    T* back() const { return items_.empty() ? nullptr : items_.back().get(); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    bool contains(const T* obj) const { return getIndex(obj) >= 0; }
    // -1 when absent.
    long getIndex(const T* obj) const {
        for (size_t i = 0; i < items_.size(); ++i) {
            if (items_[i].get() == obj) return static_cast<long>(i);
        }
        return -1;
    }

    typename Items::const_iterator begin() const { return items_.begin(); }
    typename Items::const_iterator end() const { return items_.end(); }
    const Items& items() const { return items_; }
    // Changes with every change of the content; two lists of one version (a copy
    // and its original) hold the same content.
    unsigned long long version() const { return version_; }

private:
    static unsigned long long nextVersion() {
        static unsigned long long last = 0;
        return ++last;
    }
    void touch() { version_ = nextVersion(); }

    Items items_;
    unsigned long long version_ = nextVersion();
};

// A copy of a list for a loop whose body may change the list, made again only when
// the list did change since the last one.
template <class T>
class VectorSnapshot {
public:
    const std::vector<RefPtr<T>>& of(const Vector<T>& list) {
        if (!taken_ || list.version() != version_) {
            items_ = list.items();
            version_ = list.version();
            taken_ = true;
        }
        return items_;
    }
    // True while the snapshot still equals the list it was taken of.
    bool current(const Vector<T>& list) const { return taken_ && list.version() == version_; }
    void clear() {
        items_.clear();
        taken_ = false;
    }

private:
    std::vector<RefPtr<T>> items_;
    unsigned long long version_ = 0;
    bool taken_ = false;
};

}  // namespace eng
