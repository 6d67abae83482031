// An owning handle on a graphics-layer object: it holds one reference and
// gives it back when it is emptied, refilled or destroyed, so that a holder
// cannot forget a release or release twice.
#ifndef QUORVEL_RENDER_GFX_REF_H
#define QUORVEL_RENDER_GFX_REF_H

template <class T> class GfxRef {
public:
  GfxRef() = default;
  // Takes over a reference the caller has (a new object's first one).
  explicit GfxRef(T *adopted) : object(adopted) {}
  GfxRef(const GfxRef &) = delete;
  GfxRef &operator=(const GfxRef &) = delete;
  ~GfxRef() { reset(); }

  T *get() const { return object; }
  T *operator->() const { return object; }
  explicit operator bool() const { return object != nullptr; }

  // Takes over a reference the caller has; the one held before goes.
  void reset(T *adopted = nullptr) {
    T *old = object;
    object = adopted;
    if (old)
      old->release();
  }
  // Holds the object with a reference of its own (null: holds nothing).
  // The new reference is taken first, so holding what is held is safe.
  void hold(T *shared) {
    if (shared)
      shared->addRef();
    reset(shared);
  }
  // The object with a reference for the caller, as the layer's
  // get-operations give it (null when empty).
  T *share() const {
    if (object)
      object->addRef();
    return object;
  }

private:
  T *object = nullptr;
};

#endif
