#include "platform/graphics/x11/SharedImage.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <cairo.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace iplug::x11 {

// Our side of the segment: unmapped when neither the image nor a surface over it needs it.
struct SharedImage::Mapping {
  explicit Mapping(void* a) : addr(a) {}
  ~Mapping() { shmdt(addr); }
  void* addr;
};

namespace {

const cairo_user_data_key_t kMappingKey{};

void ReleaseMapping(void* p) { delete static_cast<std::shared_ptr<void>*>(p); }

// The image without its pixels (the mapping's) and segment record (ours): XDestroyImage would
// free both.
void Free(XImage* image) {
  image->data = nullptr;
  image->obdata = nullptr;
  XDestroyImage(image);
}

}  // namespace

SharedImage::~SharedImage() { Destroy(); }

cairo_surface_t* SharedImage::Create(Display* display, Visual* visual, int depth, int w, int h) {
  Destroy();
  if (!display || w <= 0 || h <= 0 || !XShmQueryExtension(display)) return nullptr;
  auto info = std::make_unique<XShmSegmentInfo>();
  info->shmid = -1;
  XImage* image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, info.get(),
                                  static_cast<unsigned>(w), static_cast<unsigned>(h));
  if (!image) return nullptr;
  image->data = nullptr;
  std::shared_ptr<Mapping> mapping;
  bool attached = false;
  if (image->bits_per_pixel == 32 && image->bytes_per_line == cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, w)) {
    // Only we and the server (which checks our credentials) may attach it.
    info->shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(h), IPC_CREAT | 0600);
    void* addr = info->shmid >= 0 ? shmat(info->shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
    if (addr != reinterpret_cast<void*>(-1)) {
      mapping = std::make_shared<Mapping>(addr);
      info->shmaddr = image->data = static_cast<char*>(addr);
      info->readOnly = True;
      ScopedXErrorTrap trap(display);
      // A remote server cannot reach our memory and says so with an error.
      attached = XShmAttach(display, info.get()) && trap.Errors() == 0;
    }
    // Marked for removal now: the segment goes with the last detach, also when we crash.
    if (info->shmid >= 0) shmctl(info->shmid, IPC_RMID, nullptr);
  }
  cairo_surface_t* surface = nullptr;
  if (attached) {
    surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image->data), CAIRO_FORMAT_RGB24,
                                                  w, h, image->bytes_per_line);
    auto* ref = new std::shared_ptr<void>(mapping);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &kMappingKey, ref, ReleaseMapping) != CAIRO_STATUS_SUCCESS) {
      delete ref;
      cairo_surface_destroy(surface);
      surface = nullptr;
      ScopedXErrorTrap trap(display);
      XShmDetach(display, info.get());
    }
  }
  if (!surface) {
    Free(image);
    return nullptr;
  }
  mDisplay = display;
  mImage = image;
  mSegment = info.release();
  mMapping = std::move(mapping);
  mCompletionType = XShmGetEventBase(display) + ShmCompletion;
  mPutsInFlight = 0;
  return surface;
}

void SharedImage::Destroy() {
  if (!mImage) return;
  auto* info = static_cast<XShmSegmentInfo*>(mSegment);
  {
    ScopedXErrorTrap trap(mDisplay);
    XShmDetach(mDisplay, info);  // the trap's sync: the server has let go when it ends
  }
  Free(mImage);
  delete info;
  mImage = nullptr;
  mSegment = nullptr;
  mMapping.reset();
  mDisplay = nullptr;
  mPutsInFlight = 0;
}

bool SharedImage::Holds(cairo_surface_t* surface) const {
  return mMapping && surface && cairo_image_surface_get_data(surface) == mMapping->addr &&
         cairo_image_surface_get_width(surface) == mImage->width &&
         cairo_image_surface_get_height(surface) == mImage->height;
}

bool SharedImage::TakeCompletion(const XEvent& e) {
  if (!mImage || e.type != mCompletionType) return false;
  if (mPutsInFlight > 0) --mPutsInFlight;
  return true;
}

void SharedImage::WaitUntilRead() {
  if (mPutsInFlight == 0 || !mDisplay) return;
  // Completions that arrived meanwhile: read what the socket holds, without a round trip.
  XEvent e;
  XEventsQueued(mDisplay, QueuedAfterReading);
  while (mPutsInFlight > 0 && XCheckTypedEvent(mDisplay, mCompletionType, &e)) --mPutsInFlight;
  if (mPutsInFlight == 0) return;
  // Still drawing (or a put failed and sends none): the server handles requests in order, so
  // once it answered it has read every put.
  XSync(mDisplay, False);
  while (XCheckTypedEvent(mDisplay, mCompletionType, &e)) {
  }
  mPutsInFlight = 0;
}

void SharedImage::Put(unsigned long drawable, void* gc, const PixelRect& area) {
  if (!mImage) return;
  const PixelRect r = area.Intersect({0, 0, mImage->width, mImage->height});
  if (r.Empty()) return;
  XShmPutImage(mDisplay, drawable, static_cast<GC>(gc), mImage, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
               static_cast<unsigned>(r.h), True);
  ++mPutsInFlight;
}

}  // namespace iplug::x11
