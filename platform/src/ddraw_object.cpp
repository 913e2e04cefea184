/*
 * Runs DirectDraw and Direct3D calls over one OpenGL context. DirectDrawCreateEx leads to
 * DirectDrawObject::Create, which claims a process-wide flag, makes and checks the context and
 * hands out an object with one reference. Display objects enter themselves in its list on
 * construction, and the last Release destroys those still there before the context goes. A caller
 * that wants a mode sets an exclusive cooperative level, then the mode, then creates the primary
 * surface, since a mode change is refused once a primary exists. Flips come back through
 * PresentFlip, which numbers, captures, shows and counts the frame.
 */
#include "ddraw_object.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "d3d_device.h"
#include "d3d_vertex_buffer.h"
#include "ddraw_surface.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "render_counting.h"
#include "tga_writer.h"
#include "window_internal.h"

// The platform's own interface and device identifiers.
const IID IID_IDirectDraw7 = {0x4B564400u, 0x0007, 0x0000, {'D', 'D', 'R', 'A', 'W', 0, 0, 0}};
const IID IID_IDirectDrawSurface7 = {0x4B564401u, 0x0007, 0x0000, {'D', 'D', 'S', 'U', 'R', 'F', 0, 0}};
const IID IID_IDirectDrawPalette = {0x4B564402u, 0x0007, 0x0000, {'D', 'D', 'P', 'A', 'L', 0, 0, 0}};
const IID IID_IDirect3D7 = {0x4B563300u, 0x0007, 0x0000, {'D', '3', 'D', 0, 0, 0, 0, 0}};
const IID IID_IDirect3DRGBDevice = {0x4B563301u, 0x0007, 0x0000, {'D', '3', 'D', 'R', 'G', 'B', 0, 0}};
const IID IID_IDirect3DHALDevice = {0x4B563302u, 0x0007, 0x0000, {'D', '3', 'D', 'H', 'A', 'L', 0, 0}};
const IID IID_IDirect3DTnLHalDevice = {0x4B563303u, 0x0007, 0x0000, {'D', '3', 'D', 'T', 'N', 'L', 0, 0}};

namespace platform_internal {

namespace {

constexpr DWORD kExclusiveLevel = DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE;
// These may accompany the exclusive level but change nothing here: the stored level is only tested
// for being exclusive.
constexpr DWORD kExclusiveOptions = DDSCL_ALLOWREBOOT | DDSCL_ALLOWMODEX | DDSCL_MULTITHREADED;
constexpr uint32_t kMaxModeSide = 8192;

// True from the moment Create claims it until Refuse or the destructor clears it, so a second
// object cannot exist beside the first.
std::atomic<bool> object_alive{false};
// Frames are numbered for the whole process: the first Flip is frame 1.
std::atomic<uint64_t> frames_flipped{0};

// Both level bits must be present and no bit outside the two masks. Full screen without exclusive
// fails the first test, and an unlisted flag fails the second.
bool IsExclusiveLevel(DWORD flags) {
    return (flags & kExclusiveLevel) == kExclusiveLevel && !(flags & ~(kExclusiveLevel | kExclusiveOptions));
}

// A failed query and a display that reports no rate both pass 0 on, so the two unknown cases give
// the same listed rate. Enumeration and SetDisplayMode share this function, which keeps an
// enumerated rate acceptable as a mode's rate.
uint32_t DesktopRefreshRate() {
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return ListedRefreshRate(0);
    return ListedRefreshRate(desktop.refresh_rate);
}

// Call this only after Create has claimed object_alive: it gives the claim back so that a later
// attempt can succeed.
HRESULT Refuse(const std::string& why) {
    fprintf(stderr, "Cannot start the display: %s\n", why.c_str());
    object_alive = false;
    return DDERR_NODIRECTDRAWHW;
}

// A field counts only when its flag is set, so a filter with no flags matches each mode. Pixel
// formats are compared by bit count alone; the channel masks are not looked at.
bool ModeMatches(const DisplayModeEntry& mode, const DDSURFACEDESC2& filter) {
    if ((filter.dwFlags & DDSD_WIDTH) && filter.dwWidth != mode.width) return false;
    if ((filter.dwFlags & DDSD_HEIGHT) && filter.dwHeight != mode.height) return false;
    if ((filter.dwFlags & DDSD_PIXELFORMAT) && filter.ddpfPixelFormat.dwRGBBitCount != mode.bits_per_pixel) {
        return false;
    }
    return !(filter.dwFlags & DDSD_REFRESHRATE) || filter.dwRefreshRate == mode.refresh_rate;
}

// The out pointer is cleared before the other checks, so a refusal leaves the caller with null.
// Only the default display, given as a null GUID, is accepted, and aggregation is not supported.
HRESULT CreateGlDirectDraw(GUID* guid, LPVOID* out, REFIID iid, IUnknown* outer) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (guid) return DDERR_INVALIDDIRECTDRAWGUID;
    if (!IsEqualGUID(iid, IID_IDirectDraw7) || outer) return DDERR_INVALIDPARAMS;
    return DirectDrawObject::Create(out);
}

// While this is null, DirectDrawCreateEx takes the OpenGL path.
DirectDrawFactory direct_draw_factory = nullptr;

}  // namespace

// --- Display objects ---

DisplayObject::DisplayObject(DirectDrawObject* owner) : owner_(owner) { owner->Register(this); }

// As the base destructor it runs after the derived one, so a derived destructor can still use
// Owner().
DisplayObject::~DisplayObject() { owner_->Unregister(this); }

// --- The Direct3D interface ---

HRESULT Direct3DObject::QueryInterface(REFIID iid, LPVOID* out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (IsEqualGUID(iid, IID_IDirect3D7)) {
        AddRef();
        *out = static_cast<IDirect3D7*>(this);
        return D3D_OK;
    }
    // Other identifiers go to the owner, which sends back only IID_IDirect3D7, handled above, so
    // the two cannot call each other endlessly. IUnknown therefore gives the same pointer from
    // either interface.
    return owner_->QueryInterface(iid, out);
}

ULONG Direct3DObject::AddRef() { return owner_->AddRef(); }

ULONG Direct3DObject::Release() { return owner_->Release(); }

// Offers the devices in a fixed order, leaving out transform and light when the setting turned it
// off. CreateDevice passes the same switch to DeviceTypeOf, so keep the two in step.
HRESULT Direct3DObject::EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, LPVOID context) {
    if (!callback) return DDERR_INVALIDPARAMS;
    struct Listed {
        DeviceType type;
        const char* description;
        const char* name;
    };
    const Listed devices[] = {{DeviceType::Rgb, "Software rasterizer", "RGB Emulation"},
                              {DeviceType::Hal, "Hardware rasterizer", "Direct3D HAL"},
                              {DeviceType::TransformAndLightHal, "Hardware transform and light", "Direct3D T&L HAL"}};
    for (const Listed& device : devices) {
        if (device.type == DeviceType::TransformAndLightHal && !owner_->TransformAndLightDevice()) continue;
        // The callback takes writable strings, so it gets copies of the literals. They and the
        // description last only for the one call.
        std::string description = device.description;
        std::string name = device.name;
        D3DDEVICEDESC7 desc = DescribeDevice(device.type);
        if (callback(description.data(), name.data(), &desc, context) == D3DENUMRET_CANCEL) break;
    }
    return D3D_OK;
}

HRESULT Direct3DObject::CreateDevice(REFCLSID device_type, IDirectDrawSurface7* surface, IDirect3DDevice7** out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    DeviceType type;
    if (!DeviceTypeOf(device_type, owner_->TransformAndLightDevice(), &type)) return DDERR_INVALIDPARAMS;
    // The surface is looked up rather than cast, so a null or foreign pointer ends as
    // DDERR_INVALIDCAPS without being dereferenced.
    Surface* target = owner_->FindSurface(surface);
    if (!target || !target->IsDeviceTarget()) return DDERR_INVALIDCAPS;
    // One device at a time: the context's state is its state.
    if (owner_->Device()) return DDERR_INVALIDPARAMS;
    *out = new Direct3DDevice(owner_, type, target);
    return D3D_OK;
}

HRESULT Direct3DObject::CreateVertexBuffer(D3DVERTEXBUFFERDESC* desc, IDirect3DVertexBuffer7** out, DWORD flags) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!desc || flags != 0) return DDERR_INVALIDPARAMS;
    // Create fills a pointer to the concrete class, which cannot be passed as a pointer to an
    // interface pointer, and the caller's pointer stays null on failure.
    VertexBuffer* buffer = nullptr;
    const HRESULT result = VertexBuffer::Create(owner_, *desc, &buffer);
    if (result == D3D_OK) *out = buffer;
    return result;
}

// The device type is checked but does not alter the list: each accepted type is offered the same
// depth layouts until the callback cancels.
HRESULT Direct3DObject::EnumZBufferFormats(REFCLSID device_type, LPD3DENUMPIXELFORMATSCALLBACK callback,
                                           LPVOID context) {
    DeviceType type;
    if (!callback || !DeviceTypeOf(device_type, owner_->TransformAndLightDevice(), &type)) {
        return DDERR_INVALIDPARAMS;
    }
    for (PixelLayout layout : kDepthLayouts) {
        DDPIXELFORMAT format = PixelFormatOf(layout);
        if (callback(&format, context) == D3DENUMRET_CANCEL) break;
    }
    return D3D_OK;
}

// Textures live in memory and upload on change: there is nothing to evict.
HRESULT Direct3DObject::EvictManagedTextures() { return D3D_OK; }

// --- The DirectDraw object ---

HRESULT DirectDrawObject::Create(LPVOID* out) {
    bool expected = false;
    // The exchange tests and sets the flag in one step, so of two threads arriving together one is
    // refused. From here on, a failure has to go through Refuse or the flag would stay set.
    if (!object_alive.compare_exchange_strong(expected, true)) return DDERR_INVALIDPARAMS;
    SDL_Window* window = nullptr;
    HWND handle = MainWindowHandle(&window);
    if (!window) return Refuse("there is no main window");
    HandWindowToDisplay(handle);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return Refuse(std::string("no OpenGL context: ") + SDL_GetError());
    GlApi gl;
    std::string lacking;
    // Order matters: the context check calls through the table that LoadGlApi fills. Either step
    // names what is missing in the same string, and the context is deleted before the refusal.
    if (!LoadGlApi(&gl, &lacking) || !CheckGlContext(gl, &lacking)) {
        SDL_GL_DeleteContext(context);
        return Refuse("OpenGL lacks " + lacking);
    }
    // Has to come before the constructor, which copies the table into gl_; wrapping the local one
    // later would leave the object's calls uncounted.
    if (RenderCountingWanted()) CountGlCalls(&gl);
    *out = static_cast<IDirectDraw7*>(new DirectDrawObject(window, handle, context, gl));
    return DD_OK;
}

DirectDrawObject::DirectDrawObject(SDL_Window* window, HWND handle, SDL_GLContext context, const GlApi& gl)
    : window_(window), window_handle_(handle), context_(context), gl_(gl) {
    // Counting starts ahead of the GL calls below, so the first frame's line includes this setup.
    StartRenderCounts();
    // Direct3D's depth runs from 0 to 1 and its dithering starts off.
    gl_.glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    gl_.glDisable(GL_DITHER);
    // Rows of 16-bit pixels need not be 4-byte aligned.
    gl_.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLint renderbuffer_size = 0;
    GLint texture_size = 0;
    gl_.glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer_size);
    gl_.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture_size);
    // Colour targets are textures and depth buffers are renderbuffers of the same size, so both GL
    // limits apply. With 16384 for each, the result is kMaxModeSide, 8192; a negative answer
    // becomes 0, which makes SetDisplayMode refuse all sizes.
    max_render_size_ = std::min({static_cast<uint32_t>(std::max(renderbuffer_size, 0)),
                                 static_cast<uint32_t>(std::max(texture_size, 0)), kMaxModeSide});
    full_screen_ = ReadSwitchSetting("KORVALE_FULLSCREEN");
    no_tnl_ = ReadSwitchSetting("KORVALE_NO_TNL");
    has_clear_colour_ = ReadClearColourSetting(&clear_colour_);
    capture_ = ReadCaptureSettings();
}

DirectDrawObject::~DirectDrawObject() {
    // Deleting GL names acts on the current context, so this one is made current first. The
    // objects go next, while it still exists, and object_alive is cleared last so that a new
    // object cannot start before the teardown is done.
    SDL_GL_MakeCurrent(window_, context_);
    DestroyEverything();
    SDL_GL_DeleteContext(context_);
    render_counting.on = false;
    if (counts_file_) fclose(counts_file_);
    object_alive = false;
}

void DirectDrawObject::StartRenderCounts() {
    if (!RenderCountingWanted()) return;
    render_counting.on = true;
    // The counters taken here are thrown away, so the first line does not include counts from an
    // earlier object.
    TakeRenderCounters();
    const char* path = getenv("KORVALE_RENDER_COUNTS");
    if (!path || !*path) return;
    // Opened for appending, so repeated runs add to one file. If it cannot be opened, counting
    // stays on and only the lines are missing.
    counts_file_ = fopen(path, "a");
    if (!counts_file_) fprintf(stderr, "Cannot write the render counts to \"%s\"\n", path);
}

// A frame's line holds what was handed to GL since the previous present,
// this frame's capture and presentation included.
void DirectDrawObject::WriteRenderCounts(uint64_t frame) {
    if (!counts_file_) return;
    fprintf(counts_file_, "frame=%llu %s\n", static_cast<unsigned long long>(frame),
            FormatRenderCounters(TakeRenderCounters()).c_str());
    // Flushed per frame so the lines so far are in the file even if the process ends abruptly.
    fflush(counts_file_);
}

// Works in two passes because the objects hold references on each other. The first makes all of
// them forget those references, and the second deletes them whatever their counts; with one pass,
// a surface could release a depth buffer or palette that was already deleted.
void DirectDrawObject::DestroyEverything() {
    destroying_ = true;
    const std::vector<DisplayObject*> objects = objects_;
    objects_.clear();
    for (DisplayObject* object : objects) object->DropReferences();
    for (DisplayObject* object : objects) delete object;
    primary_ = nullptr;
    device_ = nullptr;
}

void DirectDrawObject::Register(DisplayObject* object) { objects_.push_back(object); }

void DirectDrawObject::Unregister(DisplayObject* object) {
    // During the teardown the list is already empty, so there is nothing to search for.
    if (destroying_) return;
    objects_.erase(std::remove(objects_.begin(), objects_.end(), object), objects_.end());
}

Surface* DirectDrawObject::FindSurface(IDirectDrawSurface7* surface) const {
    // Only pointers this object handed out are looked into: a draw looks
    // its textures up, so this is a hash lookup rather than a walk.
    const auto found = surfaces_.find(surface);
    return found == surfaces_.end() ? nullptr : found->second;
}

// The key is the surface converted to its interface pointer, the same value callers are given,
// which is what lets FindSurface compare addresses without touching the object.
void DirectDrawObject::AddSurface(Surface* surface) { surfaces_[surface] = surface; }

void DirectDrawObject::RemoveSurface(Surface* surface) { surfaces_.erase(surface); }

void DirectDrawObject::WindowSize(uint32_t* width, uint32_t* height) const {
    int window_width = 0;
    int window_height = 0;
    // Sizes below 1 are raised to 1, because Surface::CreateSingle refuses a surface with an empty
    // side.
    SDL_GetWindowSize(window_, &window_width, &window_height);
    *width = static_cast<uint32_t>(std::max(window_width, 1));
    *height = static_cast<uint32_t>(std::max(window_height, 1));
}

HRESULT DirectDrawObject::QueryInterface(REFIID iid, LPVOID* out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // The Direct3D interface is a member of this object and its AddRef lands in refs_, so either
    // interface keeps both alive.
    if (IsEqualGUID(iid, IID_IDirect3D7)) return direct3d_.QueryInterface(iid, out);
    if (!IsEqualGUID(iid, IID_IDirectDraw7) && !IsEqualGUID(iid, IID_IUnknown)) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IDirectDraw7*>(this);
    return DD_OK;
}

ULONG DirectDrawObject::AddRef() { return ++refs_; }

ULONG DirectDrawObject::Release() {
    if (refs_ == 0) return 0;
    const ULONG left = --refs_;
    // The count is returned from the local, since refs_ is gone after the delete. The destructor
    // takes surfaces, palettes and devices with it, even those a caller still holds.
    if (left == 0) delete this;
    return left;
}

HRESULT DirectDrawObject::CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out,
                                        IUnknown* outer) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // The 8-bit flag is required and the 256-entry flag is the one other bit allowed. The entries
    // must fill a whole palette, because the constructor copies the full table.
    if (!entries || outer || !(flags & DDPCAPS_8BIT) || (flags & ~(DDPCAPS_8BIT | DDPCAPS_ALLOW256))) {
        return DDERR_INVALIDPARAMS;
    }
    *out = new Palette(this, entries);
    return DD_OK;
}

HRESULT DirectDrawObject::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** out, IUnknown* outer) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2) || outer) return DDERR_INVALIDPARAMS;
    Surface* surface = nullptr;
    const HRESULT result = Surface::Create(this, *desc, &surface);
    if (result == DD_OK) *out = surface;
    return result;
}

HRESULT DirectDrawObject::EnumDisplayModes(DWORD flags, DDSURFACEDESC2* filter, LPVOID context,
                                           LPDDENUMMODESCALLBACK2 callback) {
    if (!callback || (flags & ~DDEDM_REFRESHRATES)) return DDERR_INVALIDPARAMS;
    if (filter && filter->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    // Starts zeroed, so a failed query hands BuildModeList a desktop of 0 by 0.
    SDL_DisplayMode desktop{};
    SDL_GetDesktopDisplayMode(0, &desktop);
    const auto modes = BuildModeList(static_cast<uint32_t>(std::max(desktop.w, 0)),
                                     static_cast<uint32_t>(std::max(desktop.h, 0)), DesktopRefreshRate());
    for (const DisplayModeEntry& mode : modes) {
        if (filter && !ModeMatches(mode, *filter)) continue;
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
        desc.dwWidth = mode.width;
        desc.dwHeight = mode.height;
        // The packed row without the padding surfaces add: 640 pixels at 16 bits give 640 * 16 / 8
        // = 1280 bytes.
        desc.lPitch = static_cast<LONG>(mode.width * mode.bits_per_pixel / 8);
        desc.dwRefreshRate = mode.refresh_rate;
        desc.ddpfPixelFormat = PixelFormatOf(RenderTargetLayout(mode.bits_per_pixel));
        if (callback(&desc, context) == DDENUMRET_CANCEL) break;
    }
    return DD_OK;
}

// Surfaces are only "lost" while the window is minimised, and keep their
// contents throughout.
HRESULT DirectDrawObject::RestoreAllSurfaces() { return DD_OK; }

HRESULT DirectDrawObject::SetCooperativeLevel(HWND window, DWORD flags) {
    // Only the main window found by Create is accepted, as the context draws there.
    if (!window || window != window_handle_) return DDERR_INVALIDPARAMS;
    if (flags != DDSCL_NORMAL && !IsExclusiveLevel(flags)) return DDERR_INVALIDPARAMS;
    // The normal level leaves the window and the mode shown as they are.
    cooperative_level_ = flags;
    return DD_OK;
}

HRESULT DirectDrawObject::SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel, DWORD refresh_rate,
                                         DWORD flags) {
    if (flags != 0) return DDERR_INVALIDPARAMS;
    if (!IsExclusiveLevel(cooperative_level_)) return DDERR_NOEXCLUSIVEMODE;
    // The limit is the one CreateSingle applies to framebuffers, so an accepted mode also has an
    // acceptable size for its primary surface.
    const bool size_ok = width >= 1 && height >= 1 && width <= max_render_size_ && height <= max_render_size_;
    const bool refresh_ok = refresh_rate == 0 || refresh_rate == DesktopRefreshRate();
    if ((bits_per_pixel != 16 && bits_per_pixel != 32) || !size_ok || !refresh_ok) return DDERR_INVALIDMODE;
    // The primary takes its size and depth from mode_ when it is created, so the mode may not
    // change under it.
    if (primary_) return DDERR_PRIMARYSURFACEALREADYEXISTS;
    RECT frame{};
    if (!ShowDisplayMode(static_cast<int>(width), static_cast<int>(height), full_screen_ ? TRUE : FALSE, &frame)) {
        return DDERR_GENERIC;
    }
    // Recorded only after the window has changed; on failure the previous mode stays in force.
    mode_ = DisplayModeState{width, height, bits_per_pixel, frame};
    return DD_OK;
}

// SDL gives no vertical-blank signal; the vsynced swap paces the frames.
HRESULT DirectDrawObject::WaitForVerticalBlank(DWORD flags, HANDLE event) {
    if (event || (flags != DDWAITVB_BLOCKBEGIN && flags != DDWAITVB_BLOCKEND)) return DDERR_INVALIDPARAMS;
    return DD_OK;
}

// --- Presentation ---

void DirectDrawObject::RestoreBindings() {
    // Without a device the window's own framebuffer is bound, for drawing and reading alike.
    if (device_) {
        device_->BindRenderTarget();
    } else {
        gl_.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

void DirectDrawObject::ShowFramebuffer(const Surface& source) {
    int window_width = 0;
    int window_height = 0;
    int drawable_width = 0;
    int drawable_height = 0;
    SDL_GetWindowSize(window_, &window_width, &window_height);
    SDL_GL_GetDrawableSize(window_, &drawable_width, &drawable_height);
    RECT frame = mode_.frame;
    // No mode has been set yet, or its rectangle is empty: the whole window is used.
    if (frame.right <= frame.left || frame.bottom <= frame.top) frame = RECT{0, 0, window_width, window_height};
    // The drawable's pixels, with GL's bottom row first.
    const RECT target = ScaleRectToDrawable(frame, window_width, window_height, drawable_width, drawable_height);
    const auto width = static_cast<GLint>(source.Width());
    const auto height = static_cast<GLint>(source.Height());
    // At equal size each pixel is copied exactly; otherwise the blit filters linearly.
    const bool unscaled = target.right - target.left == width && target.bottom - target.top == height;
    gl_.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A scissor left on would clip both the clear and the blit.
    gl_.glDisable(GL_SCISSOR_TEST);
    // Black around the frame; a frame over the whole drawable leaves nothing
    // to clear.
    const bool covers = target.left <= 0 && target.top <= 0 && target.right >= drawable_width &&
                        target.bottom >= drawable_height;
    if (!covers) {
        gl_.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl_.glClear(GL_COLOR_BUFFER_BIT);
    }
    gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, source.FramebufferId());
    // Rectangles count from the top and GL from the bottom. In a drawable 600 high, a target from
    // row 0 to 480 becomes GL rows 600 - 480 = 120 to 600 - 0 = 600.
    gl_.glBlitFramebuffer(0, 0, width, height, target.left, drawable_height - target.bottom, target.right,
                          drawable_height - target.top, GL_COLOR_BUFFER_BIT, unscaled ? GL_NEAREST : GL_LINEAR);
    CountCopiedBytes(static_cast<uint64_t>(target.right - target.left) * (target.bottom - target.top) * 4);
    SDL_GL_SwapWindow(window_);
    RestoreBindings();
}

void DirectDrawObject::SetSwapInterval(int interval) {
    if (interval == swap_interval_) return;
    SDL_GL_SetSwapInterval(interval);  // a refusal leaves the driver's pacing
    // Remembered even after a refusal, so a driver that declines is not asked again on each frame.
    // The starting value of -1 differs from both 0 and 1, so the first call goes through.
    swap_interval_ = interval;
}

void DirectDrawObject::CaptureFrame(uint64_t frame, const Surface& source) {
    // Three bytes a pixel with no row padding: 640 by 480 takes 921600 bytes. A failed write is
    // reported and the frame is still shown.
    std::vector<uint8_t> bgr(static_cast<size_t>(source.Width()) * source.Height() * 3);
    source.ReadBgr(bgr.data());
    const std::string path = capture_.FileName(frame);
    std::string error;
    if (!WriteTgaFile(path, source.Width(), source.Height(), bgr.data(), &error)) {
        fprintf(stderr, "Cannot write the captured frame \"%s\": %s\n", path.c_str(), error.c_str());
    }
}

uint64_t FramesFlipped() { return frames_flipped.load(); }

void DirectDrawObject::PresentFlip(const Surface& back_buffer, bool no_vsync) {
    // The increment comes first, so this is the number capture settings and count lines refer to.
    // The counts are written after the frame is shown, to include its blit, and the clock moves
    // last.
    const uint64_t frame = ++frames_flipped;
    if (capture_.Wants(frame)) CaptureFrame(frame, back_buffer);
    SetSwapInterval(no_vsync ? 0 : 1);
    ShowFramebuffer(back_buffer);
    WriteRenderCounts(frame);
    FixedClockOnPresent();
}

}  // namespace platform_internal

// --- Creation ---

HRESULT DirectDrawCreateEx(GUID* guid, LPVOID* out, REFIID iid, IUnknown* outer) {
    // The replacement gets the arguments unchecked and decides on refusals itself.
    if (platform_internal::direct_draw_factory) return platform_internal::direct_draw_factory(guid, out, iid, outer);
    return platform_internal::CreateGlDirectDraw(guid, out, iid, outer);
}

// Passing null brings back the OpenGL path. Objects already created are not affected.
void SetDirectDrawFactoryForTesting(DirectDrawFactory factory) { platform_internal::direct_draw_factory = factory; }
