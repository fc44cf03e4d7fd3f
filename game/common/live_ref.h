#pragma once
// LiveRef<T>: where the folders below an object reach it. The object sets
// itself here while it lives and clears itself as it goes, so nothing holds it
// longer; while none is set, calls through the reference reach T::None(), a
// stand-in on which every call does nothing and answers the neutral value.
template <class T>
class LiveRef {
public:
    void Set(T* obj) { p_ = obj; }
    // Only the object set goes: a newer one that took its place stays.
    void Clear(const T* obj) {
        if (p_ == obj) p_ = nullptr;
    }
    // Null while none is set.
    T* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    T* operator->() const { return p_ != nullptr ? p_ : &T::None(); }

private:
    T* p_ = nullptr;
};
