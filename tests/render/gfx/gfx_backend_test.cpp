// The bookkeeping the backends share: buffer lock ranges, the owning
// handle, and a device's bindings with their references.
#include "render/gfx/gfx_backend.h"
#include "render/gfx/recording/gfx_recording.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The buffer has 16 bytes, and a range is good when offset and size are not negative and their sum
// is at most 16. An empty range at the very end passes, one starting at 17 does not. The INT_MAX
// rows would overflow a plain int sum, so the check has to hold without one.
TEST(GfxBackend, BufferLockRanges) {
  const struct {
    int offset, size;
    bool ok;
  } cases[] = {
      {0, 0, true},   {0, 16, true},       {15, 1, true},       {16, 0, true},
      {-1, 1, false}, {0, -1, false},      {0, 17, false},      {16, 1, false},
      {17, 0, false}, {8, INT_MAX, false}, {INT_MAX, 1, false}, {INT_MIN, 0, false},
  };
  for (const auto &c : cases) {
    GfxBufferMemory memory(16);
    void *p = nullptr;
    ASSERT_EQ(memory.lock(c.offset, c.size, &p), c.ok ? GFX_OK : GFX_FAIL) << c.offset << ", " << c.size;
    if (!c.ok) {
      // A refused lock must leave the buffer unlocked.
      EXPECT_EQ(memory.unlock(), GFX_FAIL);
      continue;
    }
    EXPECT_EQ(p, memory.data() + c.offset);
    // The range 0, 0 is valid by itself, as the table shows, so only the lock already held can
    // make this fail.
    EXPECT_EQ(memory.lock(0, 0, &p), GFX_FAIL) << "a second lock";
    EXPECT_EQ(memory.unlock(), GFX_OK);
    EXPECT_EQ(memory.unlock(), GFX_FAIL);
  }
}

// An object that says when it is freed.
class Counted : public GfxObject {
public:
  // The flag belongs to the test and must outlive the object, which writes to it as it is
  // destroyed.
  explicit Counted(bool *freed) : freed(freed) {}
  ~Counted() override { *freed = true; }
  bool *freed;
};

TEST(GfxBackend, HandleHoldsOneReference) {
  bool freed = false;
  Counted *object = new Counted(&freed);
  {
    GfxRef<Counted> a, b;
    a.hold(object);
    EXPECT_EQ(object->referenceCount(), 2);
    a.hold(object);  // holding what is held keeps one reference
    EXPECT_EQ(object->referenceCount(), 2);
    // share() adds a reference and reset() adopts it without adding another, so the count stays at
    // 3. Using hold() here would leave one reference that nobody releases.
    Counted *shared = a.share();
    EXPECT_EQ(object->referenceCount(), 3);
    b.reset(shared);  // takes over the shared reference
    EXPECT_EQ(object->referenceCount(), 3);
    object->release();  // the creator's reference
    b.reset();
    EXPECT_EQ(object->referenceCount(), 1);
    // Only a still holds the object; leaving the block drops that last reference.
    EXPECT_FALSE(freed);
  }
  EXPECT_TRUE(freed);
}

// There is no TearDown: a test releases the device and the system itself, so that it can count
// what is left.
struct RecordingDevice : ::testing::Test {
  GfxRecording rec;
  GfxSystem *system = nullptr;
  GfxDevice *device = nullptr;
  void SetUp() override {
    system = rec.createSystem();
    ASSERT_EQ(system->createDevice(0, GFX_DEVTYPE_HAL, nullptr, 0, GfxPresentParams(), &device), GFX_OK);
  }
};

// Every stage, the stream and the indices hold their resource until the
// binding changes or the device goes; a draw from memory drops the stream.
TEST_F(RecordingDevice, BindingsHoldReferencesUntilTheDeviceGoes) {
  GfxTexture *t = nullptr;
  GfxVertexBuffer *vb = nullptr;
  GfxIndexBuffer *ib = nullptr;
  ASSERT_EQ(device->createTexture(4, 4, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &t), GFX_OK);
  ASSERT_EQ(device->createVertexBuffer(64, 0, GFX_FVF_XYZ, GFX_POOL_MANAGED, &vb), GFX_OK);
  ASSERT_EQ(device->createIndexBuffer(12, 0, GFX_FMT_INDEX16, GFX_POOL_MANAGED, &ib), GFX_OK);
  // The creator's reference plus one for each stage gives 1 + STAGES.
  for (int stage = 0; stage < GfxDeviceBase::STAGES; stage++)
    ASSERT_EQ(device->setTexture(stage, t), GFX_OK) << stage;
  EXPECT_EQ(device->setTexture(-1, t), GFX_FAIL);
  EXPECT_EQ(device->setTexture(GfxDeviceBase::STAGES, t), GFX_FAIL);
  GfxTexture *none = t;
  EXPECT_EQ(device->getTexture(GfxDeviceBase::STAGES, &none), GFX_FAIL);
  EXPECT_EQ(t->referenceCount(), 1 + GfxDeviceBase::STAGES);
  device->setTexture(0, nullptr);
  EXPECT_EQ(t->referenceCount(), GfxDeviceBase::STAGES);

  EXPECT_EQ(device->setStreamSource(1, vb, 12), GFX_FAIL);
  // A refused binding takes no reference.
  EXPECT_EQ(vb->referenceCount(), 1);
  ASSERT_EQ(device->setStreamSource(0, vb, 12), GFX_OK);
  EXPECT_EQ(vb->referenceCount(), 2);
  const float triangle[9] = {};
  device->drawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, triangle, 12);
  EXPECT_EQ(vb->referenceCount(), 1);
  // Binds the buffer again so that textures, stream and indices are all still held when the device
  // goes.
  device->setStreamSource(0, vb, 12);
  device->setIndices(ib, 0);
  EXPECT_EQ(ib->referenceCount(), 2);

  // The test gives up its own references first, which leaves the device's bindings as the last
  // holders. Releasing the device must then free all three resources, or the live count stays
  // above 0.
  t->release();
  vb->release();
  ib->release();
  device->release();
  system->release();
  EXPECT_EQ(rec.liveObjects, 0);
}

}  // namespace
