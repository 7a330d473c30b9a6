// An interface pointer of COM that is released when its owner goes: filled through out() by the
// call that creates the object, never copied.
#ifndef FENWIX_PLATFORM_WIN32_COM_POINTER_H
#define FENWIX_PLATFORM_WIN32_COM_POINTER_H

namespace platform {

template <typename T>
class ComPointer {
public:
    ComPointer() = default;
    ~ComPointer() {
        if (pointer_ != nullptr) {
            pointer_->Release();
        }
    }
    ComPointer(const ComPointer&) = delete;
    ComPointer& operator=(const ComPointer&) = delete;

    T* operator->() const { return pointer_; }
    T** out() { return &pointer_; }
    T* get() const { return pointer_; }

private:
    T* pointer_ = nullptr;
};

}  // namespace platform

#endif
