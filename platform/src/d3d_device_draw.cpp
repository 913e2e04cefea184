// The device's draws and Clear over GL's fixed-function pipeline. Before
// every draw GL is brought in line with the groups of the state record that
// changed since the last one, and with the kind of vertices drawn. Pre-transformed vertices are converted on
// the processor to clip space, so that they interpolate in perspective;
// processed ones draw from the clip positions their buffer kept.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "d3d_device.h"
#include "d3d_vertex_buffer.h"
#include "ddraw_surface.h"
#include "render_counting.h"

namespace platform_internal {

namespace {

// Indexed by a D3DCMPFUNC value less one, so the order must stay that of the enumeration:
// D3DCMP_NEVER is 1 and takes entry 0, D3DCMP_ALWAYS is 8 and takes entry 7.
constexpr GLenum kComparisons[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};

// Indexed by a D3DBLEND value less one, in the enumeration's order from D3DBLEND_ZERO (1) to
// D3DBLEND_SRCALPHASAT (11). The two BOTH modes that follow set source and destination together,
// so they have no entry and ApplyBlend handles them before it looks here.
constexpr GLenum kBlends[] = {GL_ZERO,      GL_ONE,       GL_SRC_COLOR,           GL_ONE_MINUS_SRC_COLOR,
                              GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                              GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE};

constexpr D3DMATRIX kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// GL fills the pixels whose centres lie on a primitive's lower edge in its
// bottom-up frame, which is the upper edge on screen: the opposite of
// Direct3D's top-left rule. Everything moves up by this fraction of a pixel
// (two steps of the rasteriser's subpixel grid), so that an edge through a
// row of centres covers them when it is a top edge and not when it is a
// bottom one.
constexpr float kFillRuleShift = 1.0f / 128.0f;

// The GL faces that hold what is clockwise and counter-clockwise on screen.
constexpr GLenum kCullClockwise = GL_BACK;
constexpr GLenum kCullCounterClockwise = GL_FRONT;

// The clamp keeps a value outside the enumeration from reading past the table: 0 becomes GL_NEVER
// and 9 becomes GL_ALWAYS.
GLenum Comparison(DWORD value) { return kComparisons[std::clamp<DWORD>(value, 1, 8) - 1]; }

// Writes four floats in GL's order, red first and alpha last, so out must have room for four even
// where the caller uses three. 0x80FF0000 gives 1, 0, 0 and about 0.502.
void ArgbToFloats(DWORD argb, float* out) {
    out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<float>(argb >> 24) / 255.0f;
}

// Relies on the sixteen members lying one after another from _11. Direct3D's row-major matrix for
// row vectors has the same memory layout as GL's column-major one for column vectors, so the
// pointer can go to glLoadMatrixf without a transpose.
const float* Floats(const D3DMATRIX& m) { return &m._11; }

const float* Floats(const D3DCOLORVALUE& c) { return &c.r; }

// Whole primitives in count vertices (or indices); 0 draws nothing.
DWORD UsedCount(D3DPRIMITIVETYPE type, DWORD count) {
    // Vertices left over from the last whole triangle are dropped: 7 gives 6, and 2 gives 0.
    if (type == D3DPT_TRIANGLELIST) return count - count % 3;
    // A strip or fan uses every vertex once it has three, so 5 stays 5 and draws three triangles,
    // while 2 gives 0.
    return count >= 3 ? count : 0;
}

// The default stands for the triangle list; Draw has turned away every type but these three before
// it calls here.
GLenum GlPrimitive(D3DPRIMITIVETYPE type) {
    switch (type) {
        case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
        case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
        default: return GL_TRIANGLES;
    }
}

// The three format arguments of glTexImage2D that describe one pixel layout. GL converts from
// format and type to internal_format during the upload.
struct TextureUpload {
    GLenum internal_format;
    GLenum format;
    GLenum type;
};

// The packed _REV types with GL_BGRA read blue from the lowest bits and alpha from the highest,
// which is how these layouts store a pixel. The X layouts get an internal format without alpha, so
// they sample as opaque whatever their spare bits hold. On false, upload is left untouched and
// TextureOf falls back to the white texture.
bool UploadOf(PixelLayout layout, TextureUpload* upload) {
    switch (layout) {
        case PixelLayout::R5G6B5: *upload = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5}; return true;
        case PixelLayout::X1R5G5B5: *upload = {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV}; return true;
        case PixelLayout::A1R5G5B5: *upload = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV}; return true;
        case PixelLayout::A4R4G4B4: *upload = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV}; return true;
        case PixelLayout::X8R8G8B8: *upload = {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV}; return true;
        case PixelLayout::A8R8G8B8: *upload = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV}; return true;
        default: return false;
    }
}

// One number that stands for the contents of a whole mip chain, kept with the upload and compared
// later. The 1 added per level makes the length count too: levels with counts 2, 0 and 1 give 3 +
// 1 + 2 = 6, and one more untouched level would make it 7.
uint64_t ChainChangeCount(const Surface* top) {
    uint64_t sum = 0;
    for (const Surface* level = top; level; level = level->NextLevel()) sum += level->ChangeCount() + 1;
    return sum;
}

GLenum AddressMode(DWORD value) {
    switch (value) {
        case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
        default: return GL_REPEAT;
    }
}

// Anything but POINT counts as linear here, ANISOTROPIC included; ApplySampler adds the anisotropy
// separately. A mip filter that is neither POINT nor LINEAR selects a mode that reads the base
// level alone. LINEAR with mip POINT, for example, gives GL_LINEAR_MIPMAP_NEAREST.
GLenum MinFilter(DWORD min, DWORD mip) {
    const bool linear = min != D3DTFN_POINT;
    if (mip == D3DTFP_POINT) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (mip == D3DTFP_LINEAR) return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    return linear ? GL_LINEAR : GL_NEAREST;
}

// The combiner's source and operand of a stage argument.
void CombinerArgument(DWORD argument, bool alpha, GLenum* source, GLenum* operand) {
    // The select mask strips the COMPLEMENT and ALPHAREPLICATE modifiers, which choose the operand
    // further down. CURRENT takes the default, GL_PREVIOUS; on unit 0 GL defines that as the
    // primary colour, just as Direct3D's CURRENT is the diffuse colour in stage 0.
    switch (argument & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE: *source = GL_PRIMARY_COLOR; break;
        case D3DTA_TEXTURE: *source = GL_TEXTURE; break;
        case D3DTA_TFACTOR: *source = GL_CONSTANT; break;
        default: *source = GL_PREVIOUS; break;
    }
    // COMPLEMENT turns x into 1 - x through the ONE_MINUS operands. GL accepts only the alpha
    // operands in the alpha half of a combiner, so alpha is decided before ALPHAREPLICATE is
    // looked at.
    const bool complement = (argument & D3DTA_COMPLEMENT) != 0;
    if (alpha) {
        *operand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    } else if (argument & D3DTA_ALPHAREPLICATE) {
        *operand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    } else {
        *operand = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
    }
}

// One half (colour or alpha) of a combiner from a stage operation.
void SetCombiner(const GlApi& gl, bool alpha, DWORD operation, DWORD arg1, DWORD arg2) {
    // GL has separate names for the colour and alpha halves, so the same steps serve both by
    // choosing the names first. All calls go to the active texture unit, which ApplyStages has
    // selected before ApplyStage gets here.
    const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
    const GLenum sources[2] = {alpha ? GLenum(GL_SRC0_ALPHA) : GLenum(GL_SRC0_RGB),
                               alpha ? GLenum(GL_SRC1_ALPHA) : GLenum(GL_SRC1_RGB)};
    const GLenum operands[2] = {alpha ? GLenum(GL_OPERAND0_ALPHA) : GLenum(GL_OPERAND0_RGB),
                                alpha ? GLenum(GL_OPERAND1_ALPHA) : GLenum(GL_OPERAND1_RGB)};
    // Starts out as SELECTARG1: GL_REPLACE by the first argument. The tests below change the
    // argument or the mode for the operations that need it.
    DWORD first = arg1;
    GLenum mode = GL_REPLACE;
    // Only the alpha half can arrive here with DISABLE, because ApplyStages does not count a stage
    // as live when its colour operation is DISABLE.
    if (operation == D3DTOP_DISABLE) {
        first = D3DTA_CURRENT;  // the previous alpha goes on
    } else if (operation == D3DTOP_SELECTARG2) {
        first = arg2;
    } else if (operation == D3DTOP_MODULATE) {
        mode = GL_MODULATE;
    }
    gl.glTexEnvi(GL_TEXTURE_ENV, combine, static_cast<GLint>(mode));
    GLenum source;
    GLenum operand;
    CombinerArgument(first, alpha, &source, &operand);
    gl.glTexEnvi(GL_TEXTURE_ENV, sources[0], static_cast<GLint>(source));
    gl.glTexEnvi(GL_TEXTURE_ENV, operands[0], static_cast<GLint>(operand));
    // GL_REPLACE reads source 0 alone, so the second source can keep an old value until a
    // GL_MODULATE sends it again.
    if (mode == GL_MODULATE) {
        CombinerArgument(arg2, alpha, &source, &operand);
        gl.glTexEnvi(GL_TEXTURE_ENV, sources[1], static_cast<GLint>(source));
        gl.glTexEnvi(GL_TEXTURE_ENV, operands[1], static_cast<GLint>(operand));
    }
}

}  // namespace

// --- Lighting on the processor (ProcessVertices) ---


VertexLighter::VertexLighter(const DeviceState& state) {
    const float* w = Floats(state.world);
    const float* v = Floats(state.view);
    float wv[16];
    // World times View in row-major order: element (i, j) is row i of World times column j of
    // View. A row vector multiplied by the product goes through World first and View second.
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            wv[i * 4 + j] = w[i * 4] * v[j] + w[i * 4 + 1] * v[4 + j] + w[i * 4 + 2] * v[8 + j] + w[i * 4 + 3] * v[12 + j];
        }
    }
    // The inverse transpose of World * View's 3x3 part is its cofactor
    // matrix over the determinant.
    const float cofactors[9] = {wv[5] * wv[10] - wv[6] * wv[9], wv[6] * wv[8] - wv[4] * wv[10],
                                wv[4] * wv[9] - wv[5] * wv[8],  wv[2] * wv[9] - wv[1] * wv[10],
                                wv[0] * wv[10] - wv[2] * wv[8], wv[1] * wv[8] - wv[0] * wv[9],
                                wv[1] * wv[6] - wv[2] * wv[5],  wv[2] * wv[4] - wv[0] * wv[6],
                                wv[0] * wv[5] - wv[1] * wv[4]};
    // The determinant is expanded along the first row, using the three cofactors already worked
    // out. With a World that scales by 2 and a plain View, the diagonal cofactors are 4 and det is
    // 8, so the normal matrix has 0.5 on its diagonal, which is the inverse transpose of the
    // scale.
    const float det = wv[0] * cofactors[0] + wv[1] * cofactors[1] + wv[2] * cofactors[2];
    // A singular World leaves the normals at 0: unlit rather than NaN.
    if (det != 0.0f) {
        for (int k = 0; k < 9; ++k) normal_matrix_[k] = cofactors[k] / det;
    }
    normalize_ = state.render_states[D3DRENDERSTATE_NORMALIZENORMALS] != FALSE;
    const D3DMATERIAL7& material = state.material;
    memcpy(material_diffuse_, Floats(material.diffuse), sizeof(material_diffuse_));
    float ambient[4];
    ArgbToFloats(state.render_states[D3DRENDERSTATE_AMBIENT], ambient);
    // Enabled lights are packed to the front of lights_, so Colour loops over light_count_ entries
    // without testing any flags. The ambient part of each is added to the ambient render state
    // here, since it does not depend on the vertex.
    for (size_t i = 0; i < kDeviceLights; ++i) {
        if (!state.light_enabled[i]) continue;
        const D3DLIGHT7& light = state.lights[i];
        for (int c = 0; c < 3; ++c) ambient[c] += Floats(light.dcvAmbient)[c];
        // Towards the light, in camera space, unit length.
        const float* d = &light.dvDirection.x;
        Light& out = lights_[light_count_++];
        // The direction is in world space, so it goes through View's 3x3 part and not through
        // World. The sign is turned because dvDirection points the way the light travels.
        // SendLightPositions gives GL the same negated vector under View.
        for (int j = 0; j < 3; ++j) out.direction[j] = -(d[0] * v[j] + d[1] * v[4 + j] + d[2] * v[8 + j]);
        const float length = std::sqrt(out.direction[0] * out.direction[0] + out.direction[1] * out.direction[1] +
                                       out.direction[2] * out.direction[2]);
        // A light with a zero direction keeps it, so its N.L is 0 for every vertex and it adds
        // only its ambient part. Dividing would give NaN.
        if (length > 0.0f) {
            for (float& c : out.direction) c /= length;
        }
        memcpy(out.diffuse, Floats(light.dcvDiffuse), sizeof(out.diffuse));
    }
    // The part of the sum that is the same for each vertex. It is not clamped here; Colour clamps
    // once, after the lights are added. Emissive 0.1 with material ambient 0.5 and total ambient
    // 0.4 gives 0.3.
    for (int c = 0; c < 3; ++c) {
        base_[c] = Floats(material.emissive)[c] + Floats(material.ambient)[c] * ambient[c];
    }
}

// The result is base_ plus, for each light, the diffuse colour times the light's diffuse times
// N.L. Everything happens in camera space, where both normal_matrix_ and the light directions put
// their vectors.
DWORD VertexLighter::Colour(const float* normal, const DWORD* diffuse) const {
    float cd[4];
    // The vertex colour replaces the material's diffuse whole, alpha included; the two are not
    // multiplied.
    if (diffuse) {
        ArgbToFloats(*diffuse, cd);
    } else {
        memcpy(cd, material_diffuse_, sizeof(cd));
    }
    // Without a normal N.L is 0.
    float n[3] = {0, 0, 0};
    if (normal) {
        for (int j = 0; j < 3; ++j) {
            n[j] = normal[0] * normal_matrix_[j] + normal[1] * normal_matrix_[3 + j] + normal[2] * normal_matrix_[6 + j];
        }
        // Without normalisation a scaled World changes the brightness: a scale of 2 leaves a unit
        // normal at length 0.5 and halves N.L. A zero normal is left as it is rather than divided
        // by 0.
        if (normalize_) {
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (length > 0.0f) {
                for (float& c : n) c /= length;
            }
        }
    }
    float colour[3] = {base_[0], base_[1], base_[2]};
    for (size_t i = 0; i < light_count_; ++i) {
        const Light& light = lights_[i];
        // A light behind the surface has a negative dot product and is cut to 0, so that it cannot
        // take light away from the others.
        const float dot = std::max(0.0f, n[0] * light.direction[0] + n[1] * light.direction[1] + n[2] * light.direction[2]);
        for (int c = 0; c < 3; ++c) colour[c] += cd[c] * light.diffuse[c] * dot;
    }
    DWORD bytes[4];
    // Clamping comes after the whole sum, so bright lights saturate at 255 instead of overflowing
    // into the next byte. A value of 0.5 becomes 127.5 and rounds to 128.
    for (int c = 0; c < 3; ++c) bytes[c] = static_cast<DWORD>(std::lround(std::clamp(colour[c], 0.0f, 1.0f) * 255.0f));
    // Lights do not touch alpha: it is the diffuse alpha, from the vertex or the material. The
    // bytes are then packed as ARGB, the order ArgbToFloats reads.
    bytes[3] = static_cast<DWORD>(std::lround(std::clamp(cd[3], 0.0f, 1.0f) * 255.0f));
    return bytes[3] << 24 | bytes[0] << 16 | bytes[1] << 8 | bytes[2];
}

// --- Clear ---

HRESULT Direct3DDevice::Clear(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR color, D3DVALUE z, DWORD stencil) {
    // A null rects is accepted only with a count of 0, which means the whole viewport. All the
    // checks come before the first GL call, so a refused Clear changes nothing in GL.
    if (!state_.render_target || (count > 0 && !rects) ||
        (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) {
        return DDERR_INVALIDPARAMS;
    }
    const Surface* depth = state_.render_target->AttachedDepth();
    if ((flags & D3DCLEAR_ZBUFFER) && !depth) return D3DERR_ZBUFFER_NOTPRESENT;
    if ((flags & D3DCLEAR_STENCIL) && (!depth || depth->Layout() != PixelLayout::Depth24Stencil8)) {
        return D3DERR_STENCILBUFFER_NOTPRESENT;
    }
    const GlApi& gl = Owner()->Gl();
    EnsureRenderTargetBound();
    // This gets the address of color, so it has to stand before the conversion below, which reads
    // whatever value it leaves there.
    Owner()->ClearColourOverride(&color);
    float rgba[4];
    ArgbToFloats(color, rgba);
    gl.glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    gl.glClearDepth(std::clamp(z, 0.0f, 1.0f));
    gl.glClearStencil(static_cast<GLint>(stencil));
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) mask |= GL_COLOR_BUFFER_BIT;
    if (flags & D3DCLEAR_ZBUFFER) mask |= GL_DEPTH_BUFFER_BIT;
    if (flags & D3DCLEAR_STENCIL) mask |= GL_STENCIL_BUFFER_BIT;
    // Direct3D's Clear ignores the write masks.
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // glClear obeys the depth and stencil write masks. With ZWRITEENABLE off and the mask left
    // closed, the depth buffer would keep its old contents.
    gl.glDepthMask(GL_TRUE);
    gl.glStencilMask(0xFF);
    // glClear pays no heed to GL's viewport but does obey the scissor box, so the scissor is what
    // confines the clear to the rectangles.
    gl.glEnable(GL_SCISSOR_TEST);
    const D3DVIEWPORT7& vp = state_.viewport;
    const auto target_height = static_cast<LONG>(state_.render_target->Height());
    // Rectangles are in target pixels, not relative to the viewport, and are cut to the viewport
    // below. With no rectangles this one is cleared as it stands.
    const D3DRECT whole = {static_cast<LONG>(vp.dwX), static_cast<LONG>(vp.dwY), static_cast<LONG>(vp.dwX + vp.dwWidth),
                           static_cast<LONG>(vp.dwY + vp.dwHeight)};
    const DWORD pieces = count > 0 ? count : 1;
    for (DWORD i = 0; i < pieces; ++i) {
        D3DRECT r = count > 0 ? rects[i] : whole;
        r.x1 = std::max(r.x1, whole.x1);
        r.y1 = std::max(r.y1, whole.y1);
        r.x2 = std::min(r.x2, whole.x2);
        r.y2 = std::min(r.y2, whole.y2);
        // Rectangles that are empty, inverted or outside the viewport are passed over. glScissor
        // refuses a negative size and keeps the old box, so the clear would then hit the previous
        // rectangle.
        if (r.x2 <= r.x1 || r.y2 <= r.y1) continue;
        // Direct3D counts rows from the top and GL from the bottom, so the box starts at the
        // rectangle's lower edge. On a target 480 high, the rectangle from (600, 0) to (640, 50)
        // becomes x 600, y 430, width 40, height 50.
        gl.glScissor(r.x1, target_height - r.y2, r.x2 - r.x1, r.y2 - r.y1);
        gl.glClear(mask);
    }
    gl.glDisable(GL_SCISSOR_TEST);
    // Clear marks no group dirty, so it must itself put back what it changed; otherwise the next
    // draw could write depth with ZWRITEENABLE off. The colour mask needs nothing, as ApplyRaster
    // also sets it fully open.
    gl.glDepthMask(state_.render_states[D3DRENDERSTATE_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    return D3D_OK;
}

// --- Draws ---

HRESULT Direct3DDevice::DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertex_format, LPVOID vertices,
                                      DWORD vertex_count, DWORD flags) {
    // LayoutOf is called here only to refuse a bad format before the other arguments are looked
    // at; Draw works the layout out again for its own use.
    VertexLayout layout;
    if (!LayoutOf(vertex_format, &layout)) return D3DERR_INVALIDVERTEXFORMAT;
    if (!vertices || flags != 0) return DDERR_INVALIDPARAMS;
    // The buffer field stays null, which sends Draw down the path that reads the caller's memory.
    // Without indices the vertex count also serves as the count of elements to draw.
    return Draw(type, DrawSource{vertex_format, static_cast<const uint8_t*>(vertices), vertex_count, nullptr},
                nullptr, vertex_count);
}

HRESULT Direct3DDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD vertex_format, LPVOID vertices,
                                             DWORD vertex_count, WORD* indices, DWORD index_count, DWORD flags) {
    VertexLayout layout;
    if (!LayoutOf(vertex_format, &layout)) return D3DERR_INVALIDVERTEXFORMAT;
    if (!vertices || !indices || flags != 0) return DDERR_INVALIDPARAMS;
    return Draw(type, DrawSource{vertex_format, static_cast<const uint8_t*>(vertices), vertex_count, nullptr},
                indices, index_count);
}

HRESULT Direct3DDevice::DrawIndexedPrimitiveVB(D3DPRIMITIVETYPE type, IDirect3DVertexBuffer7* buffer_interface,
                                               DWORD start_vertex, DWORD vertex_count, WORD* indices,
                                               DWORD index_count, DWORD flags) {
    VertexBuffer* buffer = FindVertexBuffer(Owner(), buffer_interface);
    if (!buffer || !indices || flags != 0) return DDERR_INVALIDPARAMS;
    // The sum is made in 64 bits because it could wrap in 32: a start of 0xFFFFFFFF with 2
    // vertices would come to 1 and pass the test.
    if (static_cast<uint64_t>(start_vertex) + vertex_count > buffer->Count()) return DDERR_INVALIDPARAMS;
    if (buffer->Locked()) return D3DERR_VERTEXBUFFERLOCKED;
    const VertexLayout& layout = buffer->Layout();
    // Indices count from start_vertex, so the vertex pointer and the kept positions both begin
    // there. The buffer and first go along as well, because a draw from the GL copy needs the
    // start as a number, not as an address.
    DrawSource source{layout.fvf, buffer->Bytes() + static_cast<size_t>(start_vertex) * layout.stride, vertex_count,
                      buffer->KeptPositions(start_vertex, vertex_count), buffer, start_vertex};
    return Draw(type, source, indices, index_count);
}

HRESULT Direct3DDevice::Draw(D3DPRIMITIVETYPE type, const DrawSource& source, const WORD* indices,
                             DWORD index_count) {
    if (type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLESTRIP && type != D3DPT_TRIANGLEFAN) {
        return DDERR_INVALIDPARAMS;
    }
    const DWORD used = UsedCount(type, index_count);
    // The vertices the indices reach: what GL reads from memory.
    DWORD lowest = 0;
    DWORD highest = used > 0 ? used - 1 : 0;
    if (indices) {
        // Starts at the largest WORD so that any index lowers it. If no index is used, lowest
        // stays above highest, but the return for an empty draw comes before the two are
        // subtracted.
        lowest = 0xFFFF;
        highest = 0;
        for (DWORD i = 0; i < used; ++i) {
            // Each index that will be drawn is checked before any state is sent, since GL would
            // read beyond the vertices without complaint. Leftover indices are not looked at: in a
            // triangle list of 7, the last may hold any value.
            if (indices[i] >= source.vertex_count) return DDERR_INVALIDPARAMS;
            lowest = std::min<DWORD>(lowest, indices[i]);
            highest = std::max<DWORD>(highest, indices[i]);
        }
    }
    // An empty draw, or one without a target, succeeds and does nothing. It leaves the dirty
    // groups marked for the next real draw. The target must exist from here on, as ApplyTransforms
    // and SetVertexArrays read its size.
    if (used == 0 || !state_.render_target) return D3D_OK;
    VertexLayout layout;
    LayoutOf(source.fvf, &layout);
    // Untransformed vertices of a buffer are drawn from its GL copy; the
    // rest are read from memory at the draw.
    const bool from_buffer = source.buffer && !layout.transformed;
    const uint64_t read = highest - lowest + 1;
    CountIndices(indices ? used : 0);
    CountCopiedBytes(indices ? used * sizeof(WORD) : 0);
    if (!from_buffer) {
        CountVertices(read);
        // The 5 floats are the four of the clip position and the fog coordinate. They count for
        // the whole vertex_count, not just the range read, because SetVertexArrays converts all of
        // them.
        CountCopiedBytes(read * layout.stride + (layout.transformed ? source.vertex_count * 5 * sizeof(float) : 0));
    }
    const DrawKind kind{layout.transformed, source.kept_positions != nullptr, layout.diffuse >= 0};
    const GlApi& gl = Owner()->Gl();
    EnsureRenderTargetBound();
    BringGlUpToDate(kind);
    SetVertexArrays(source, kind.transformed, from_buffer);
    const GLenum primitive = GlPrimitive(type);
    const auto count = static_cast<GLsizei>(used);
    if (!indices) {
        // Only DrawPrimitive comes without indices, and it draws from the caller's memory, where
        // the arrays already start at its first vertex. Hence the 0.
        gl.glDrawArrays(primitive, 0, count);
    } else if (from_buffer) {
        // The range is that of the indices as given, before GL adds source.first to them. Passing
        // the start here leaves the array pointers at the front of the buffer, so draws from
        // different places in one buffer share the same setup.
        gl.glDrawRangeElementsBaseVertex(primitive, lowest, highest, count, GL_UNSIGNED_SHORT, indices,
                                         static_cast<GLint>(source.first));
    } else {
        gl.glDrawRangeElements(primitive, lowest, highest, count, GL_UNSIGNED_SHORT, indices);
    }
    return D3D_OK;
}

void Direct3DDevice::BringGlUpToDate(const DrawKind& kind) {
    // Whether the vertices come transformed (or kept) reaches most groups;
    // whether they carry a colour only the lighting.
    if (!kind_known_ || kind.transformed != last_kind_.transformed || kind.kept != last_kind_.kept) {
        dirty_ |= kDirtyOnKindChange;
    } else if (kind.diffuse != last_kind_.diffuse) {
        dirty_ |= kDirtyLighting;
    }
    kind_known_ = true;
    last_kind_ = kind;
    if (dirty_ & kDirtyDepth) ApplyDepthStates(kind);
    if (dirty_ & kDirtyAlphaTest) ApplyAlphaTest();
    if (dirty_ & kDirtyBlend) ApplyBlend();
    if (dirty_ & kDirtyRaster) ApplyRaster();
    if (dirty_ & kDirtyLighting) ApplyLighting(kind);
    // Light positions are taken through the modelview when they are set, so
    // they go again, under View, whenever View or a light changed.
    if (dirty_ & (kDirtyWorld | kDirtyView | kDirtyLighting)) {
        // When World alone changed, the lights stay as they are, because GL already holds them in
        // camera space and World does not move them.
        ApplyTransforms(kind, (dirty_ & (kDirtyView | kDirtyLighting)) != 0);
    }
    if (dirty_ & kDirtyFog) ApplyFog(kind.transformed);
    if (dirty_ & kDirtyStages) {
        // ApplyStages looks up the texture of each live stage itself, so RefreshTextures is needed
        // only when it does not run.
        ApplyStages(kind.transformed);
    } else {
        RefreshTextures();
    }
    for (size_t stage = 0; stage < kTextureStages; ++stage) {
        if (dirty_samplers_ & (1u << stage)) ApplySampler(stage);
    }
    // Cleared only after every marked group has been sent. Values skipped by an early return, such
    // as the lights during a transformed draw, are not lost: the change of kind marks their groups
    // again.
    dirty_ = 0;
    dirty_samplers_ = 0;
}

void Direct3DDevice::ApplyDepthStates(const DrawKind& kind) {
    const GlApi& gl = Owner()->Gl();
    const DWORD* rs = state_.render_states;
    ApplyDepthTest();
    gl.glDepthMask(rs[D3DRENDERSTATE_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    gl.glDepthFunc(Comparison(rs[D3DRENDERSTATE_ZFUNC]));
    // Pre-transformed depth goes to the buffer as given, never clipped.
    // Processed vertices are clipped at the near and far planes as
    // untransformed ones are: they came through the same transform, and
    // Direct3D clips them by the clip codes ProcessVertices gave them, so
    // that both transform paths draw the same picture.
    if (kind.transformed && !kind.kept) {
        gl.glEnable(GL_DEPTH_CLAMP);
    } else {
        gl.glDisable(GL_DEPTH_CLAMP);
    }
}

void Direct3DDevice::ApplyAlphaTest() {
    const GlApi& gl = Owner()->Gl();
    const DWORD* rs = state_.render_states;
    // Direct3D compares whole 8-bit values. The reference moves a quarter
    // step to the side the comparison must fall on, with the function that
    // keeps r itself in or out: the result is the same whether the
    // rasteriser compares in floats or rounds the reference to 8 bits first,
    // as llvmpipe does (where half a step is a tie).
    const float reference = static_cast<float>(rs[D3DRENDERSTATE_ALPHAREF]);
    // The function is not altered, only the reference. For GREATEREQUAL with 128 the reference is
    // 127.75 / 255, so an alpha of 128 passes and 127 fails. EQUAL and NOTEQUAL have no side to
    // move to and keep the exact value.
    const GLenum function = Comparison(rs[D3DRENDERSTATE_ALPHAFUNC]);
    float gl_reference = reference / 255.0f;
    switch (rs[D3DRENDERSTATE_ALPHAFUNC]) {
        case D3DCMP_GREATEREQUAL:
        case D3DCMP_LESS: gl_reference = (reference - 0.25f) / 255.0f; break;
        case D3DCMP_GREATER:
        case D3DCMP_LESSEQUAL: gl_reference = (reference + 0.25f) / 255.0f; break;
        default: break;
    }
    if (rs[D3DRENDERSTATE_ALPHATESTENABLE]) {
        gl.glEnable(GL_ALPHA_TEST);
    } else {
        gl.glDisable(GL_ALPHA_TEST);
    }
    gl.glAlphaFunc(function, gl_reference);
}

void Direct3DDevice::ApplyBlend() {
    const GlApi& gl = Owner()->Gl();
    const DWORD* rs = state_.render_states;
    if (rs[D3DRENDERSTATE_ALPHABLENDENABLE]) {
        gl.glEnable(GL_BLEND);
    } else {
        gl.glDisable(GL_BLEND);
    }
    const DWORD src = rs[D3DRENDERSTATE_SRCBLEND];
    // The BOTH modes set the two factors at once and ignore DESTBLEND.
    if (src == D3DBLEND_BOTHSRCALPHA) {
        gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
        gl.glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    } else {
        const DWORD dest = std::clamp<DWORD>(rs[D3DRENDERSTATE_DESTBLEND], 1, 11);
        // The clamps keep a value outside the table from reading beyond kBlends.
        gl.glBlendFunc(kBlends[std::clamp<DWORD>(src, 1, 11) - 1], kBlends[dest - 1]);
    }
}

void Direct3DDevice::ApplyRaster() {
    const GlApi& gl = Owner()->Gl();
    const DWORD* rs = state_.render_states;
    const DWORD cull = rs[D3DRENDERSTATE_CULLMODE];
    // Cull modes name the winding as seen on screen. With counter-clockwise as the front face,
    // clockwise triangles are GL's back faces, which is what kCullClockwise relies on.
    gl.glFrontFace(GL_CCW);
    if (cull == D3DCULL_NONE) {
        gl.glDisable(GL_CULL_FACE);
    } else {
        gl.glEnable(GL_CULL_FACE);
        gl.glCullFace(cull == D3DCULL_CW ? kCullClockwise : kCullCounterClockwise);
    }
    const DWORD fill = rs[D3DRENDERSTATE_FILLMODE];
    gl.glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
    gl.glShadeModel(GL_SMOOTH);
    if (rs[D3DRENDERSTATE_DITHERENABLE]) {
        gl.glEnable(GL_DITHER);
    } else {
        gl.glDisable(GL_DITHER);
    }
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Leaves the modelview selected, holding World * View for untransformed
// vertices and the identity for pre-transformed ones.
void Direct3DDevice::ApplyTransforms(const DrawKind& kind, bool send_lights) {
    const GlApi& gl = Owner()->Gl();
    gl.glMatrixMode(GL_PROJECTION);
    if (kind.transformed && !kind.kept) {
        // Converted to clip space over the whole target.
        gl.glLoadIdentity();
        // SetVertexArrays divides by the target's full size when it converts positions, so the GL
        // viewport must cover the same area. Using the Direct3D viewport here would scale and move
        // the picture.
        gl.glViewport(0, 0, static_cast<GLsizei>(state_.render_target->Width()),
                      static_cast<GLsizei>(state_.render_target->Height()));
        gl.glDepthRange(0.0, 1.0);
        gl.glMatrixMode(GL_MODELVIEW);
        gl.glLoadIdentity();
        // The lights are not sent on this path. The next untransformed draw is a change of kind,
        // which marks kDirtyView and kDirtyLighting and so sends them.
        return;
    }
    ApplyViewport();
    // Direct3D's pixel centres: half a pixel right and down.
    float shift[16];
    memcpy(shift, Floats(kIdentity), sizeof(shift));
    // Clip space is 2 units wide, so half a pixel is 1 / width. In a viewport 640 wide the shift
    // is 1/640. Being a translation it is multiplied by w, and after the divide it is the same on
    // screen at any depth.
    shift[12] = 1.0f / static_cast<float>(state_.viewport.dwWidth);
    // Down is negative in clip space. Half a pixel less kFillRuleShift is the same offset that
    // SetVertexArrays builds into y for pre-transformed vertices, so both kinds cover the same
    // pixels.
    shift[13] = -(1.0f - 2.0f * kFillRuleShift) / static_cast<float>(state_.viewport.dwHeight);
    gl.glLoadMatrixf(shift);
    if (kind.transformed) {  // kept clip positions
        gl.glMatrixMode(GL_MODELVIEW);
        gl.glLoadIdentity();
        return;
    }
    // Multiplies after the shift was loaded, so a vertex goes through Projection first and the
    // shift last, in clip space.
    gl.glMultMatrixf(Floats(state_.projection));
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadMatrixf(Floats(state_.view));
    // Must stand between loading View and multiplying by World: GL takes a light position through
    // the modelview of that moment, and World would turn the lights along with the object.
    if (send_lights) SendLightPositions();
    gl.glMultMatrixf(Floats(state_.world));
}

// Under a modelview that holds View alone: the positions land in camera space.
void Direct3DDevice::SendLightPositions() {
    const GlApi& gl = Owner()->Gl();
    for (size_t i = 0; i < kDeviceLights; ++i) {
        if (!state_.light_enabled[i]) continue;
        const D3DLIGHT7& l = state_.lights[i];
        // The w of 0 makes GL treat the light as directional, with the vector pointing towards it.
        const float position[4] = {-l.dvDirection.x, -l.dvDirection.y, -l.dvDirection.z, 0.0f};
        gl.glLightfv(GL_LIGHT0 + static_cast<GLenum>(i), GL_POSITION, position);
    }
}

void Direct3DDevice::ApplyLighting(const DrawKind& kind) {
    const GlApi& gl = Owner()->Gl();
    // Pre-transformed and processed vertices already carry their final colours. Leaving early
    // skips the lights and the material; a change of kind marks the lighting group, so they are
    // sent when untransformed vertices come back.
    if (kind.transformed || !state_.render_states[D3DRENDERSTATE_LIGHTING]) {
        gl.glDisable(GL_LIGHTING);
        gl.glDisable(GL_COLOR_MATERIAL);
        return;
    }
    gl.glEnable(GL_LIGHTING);
    const float black[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < kDeviceLights; ++i) {
        const GLenum light = GL_LIGHT0 + static_cast<GLenum>(i);
        if (!state_.light_enabled[i]) {
            gl.glDisable(light);
            continue;
        }
        // Every part, as GL's light 0 starts white.
        const D3DLIGHT7& l = state_.lights[i];
        gl.glEnable(light);
        gl.glLightfv(light, GL_DIFFUSE, Floats(l.dcvDiffuse));
        gl.glLightfv(light, GL_AMBIENT, Floats(l.dcvAmbient));
        gl.glLightfv(light, GL_SPECULAR, black);
    }
    float ambient[4];
    ArgbToFloats(state_.render_states[D3DRENDERSTATE_AMBIENT], ambient);
    gl.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);  // GL starts at 0.2 grey
    gl.glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    gl.glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    const D3DMATERIAL7& m = state_.material;
    gl.glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, Floats(m.ambient));
    gl.glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, Floats(m.diffuse));
    gl.glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, Floats(m.emissive));
    gl.glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    if (kind.diffuse) {
        gl.glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
        gl.glEnable(GL_COLOR_MATERIAL);
    } else {
        gl.glDisable(GL_COLOR_MATERIAL);
    }
    if (state_.render_states[D3DRENDERSTATE_NORMALIZENORMALS]) {
        gl.glEnable(GL_NORMALIZE);
    } else {
        gl.glDisable(GL_NORMALIZE);
    }
}

void Direct3DDevice::ApplyFog(bool transformed) {
    const GlApi& gl = Owner()->Gl();
    const DWORD* rs = state_.render_states;
    DWORD mode = D3DFOG_NONE;
    bool table = false;
    // Table fog wins over vertex fog when both modes are set, and no mode counts while FOGENABLE
    // is off.
    if (rs[D3DRENDERSTATE_FOGENABLE]) {
        if (rs[D3DRENDERSTATE_FOGTABLEMODE] != D3DFOG_NONE) {
            mode = rs[D3DRENDERSTATE_FOGTABLEMODE];
            table = true;
        } else {
            mode = rs[D3DRENDERSTATE_FOGVERTEXMODE];
        }
    }
    if (mode == D3DFOG_NONE) {
        gl.glDisable(GL_FOG);
        return;
    }
    gl.glEnable(GL_FOG);
    gl.glHint(GL_FOG_HINT, table ? GL_NICEST : GL_FASTEST);
    gl.glFogi(GL_FOG_MODE, mode == D3DFOG_LINEAR ? GL_LINEAR : mode == D3DFOG_EXP ? GL_EXP : GL_EXP2);
    // The render state holds the float's bits in a DWORD. A numeric cast would turn the bit
    // pattern into a huge number.
    const float start = std::bit_cast<float>(rs[D3DRENDERSTATE_FOGSTART]);
    const float end = std::bit_cast<float>(rs[D3DRENDERSTATE_FOGEND]);
    // start = end is a step at end: a start just short of it.
    gl.glFogf(GL_FOG_START, start == end ? end - std::max(1.0f, std::fabs(end)) / 1000.0f : start);
    gl.glFogf(GL_FOG_END, end);
    gl.glFogf(GL_FOG_DENSITY, std::bit_cast<float>(rs[D3DRENDERSTATE_FOGDENSITY]));
    float colour[4];
    ArgbToFloats(rs[D3DRENDERSTATE_FOGCOLOR], colour);
    gl.glFogfv(GL_FOG_COLOR, colour);
    // Transformed vertices have no camera-space position left for GL to measure, so the distance
    // comes from the fog coordinates SetVertexArrays supplies.
    gl.glFogi(GL_FOG_COORDINATE_SOURCE, transformed ? GL_FOG_COORDINATE : GL_FRAGMENT_DEPTH);
}

GLuint Direct3DDevice::WhiteTexture() {
    const GlApi& gl = Owner()->Gl();
    // Made on first use and then kept. It stands in for a missing texture: modulating with white
    // leaves the other argument unchanged. Creating it binds it to the active unit, so callers
    // bind the name they want afterwards.
    if (!white_texture_) {
        const uint8_t white[4] = {255, 255, 255, 255};
        gl.glGenTextures(1, &white_texture_);
        gl.glBindTexture(GL_TEXTURE_2D, white_texture_);
        gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    return white_texture_;
}

// The surface's GL texture, uploaded again when any level changed since.
GLuint Direct3DDevice::TextureOf(Surface* surface) {
    if (!surface) return WhiteTexture();
    const GlApi& gl = Owner()->Gl();
    GLuint texture = surface->DeviceTexture();
    const uint64_t changes = ChainChangeCount(surface);
    // The name is reused only if the chain's sum still equals the one stored at the last upload.
    // Otherwise every level is sent again into the same name, so units already bound to it see the
    // new pixels.
    if (texture && surface->UploadedChangeCount() == changes) return texture;
    TextureUpload upload{};
    if (!UploadOf(surface->Layout(), &upload)) return WhiteTexture();
    if (!texture) gl.glGenTextures(1, &texture);
    // Binds on whichever unit is active, so the caller must have selected the stage's unit first,
    // or another stage would lose its texture.
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLint level = 0;
    for (const Surface* s = surface; s; s = s->NextLevel(), ++level) {
        // Row length is counted in pixels, so padding at the end of a surface's rows is skipped: a
        // pitch of 512 bytes at 2 bytes per pixel gives 256. With an alignment of 1 GL adds no
        // padding of its own.
        gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(s->Pitch() / BytesPerPixel(s->Layout())));
        gl.glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(upload.internal_format),
                        static_cast<GLsizei>(s->Width()), static_cast<GLsizei>(s->Height()), 0, upload.format,
                        upload.type, s->Pixels());
    }
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Limits the texture to the levels the chain has: after three uploads level is 3 and the
    // maximum is 2. With GL's default of 1000, a chain that stops early would be incomplete and a
    // mipmapping filter would not sample it.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level - 1);
    surface->SetDeviceTexture(texture, changes);
    return texture;
}

// The stage's sampler, bound to its unit for the device's life.
void Direct3DDevice::ApplySampler(size_t stage) {
    const GlApi& gl = Owner()->Gl();
    const DWORD* ss = state_.stage_states[stage];
    const GLuint sampler = samplers_[stage];
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressMode(ss[D3DTSS_ADDRESSU])));
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressMode(ss[D3DTSS_ADDRESSV])));
    float border[4];
    ArgbToFloats(ss[D3DTSS_BORDERCOLOR], border);
    gl.glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, ss[D3DTSS_MAGFILTER] == D3DTFG_POINT ? GL_NEAREST : GL_LINEAR);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                           static_cast<GLint>(MinFilter(ss[D3DTSS_MINFILTER], ss[D3DTSS_MIPFILTER])));
    gl.glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, std::bit_cast<float>(ss[D3DTSS_MIPMAPLODBIAS]));
    // ANISOTROPIC filters linearly, over as many samples as the stage allows.
    if (anisotropic_filtering_) {
        const bool anisotropic = ss[D3DTSS_MINFILTER] == D3DTFN_ANISOTROPIC || ss[D3DTSS_MAGFILTER] == D3DTFG_ANISOTROPIC;
        // A value of 1 switches anisotropy off, so it is sent also when neither filter asks for
        // it; an earlier setting would otherwise stay in the sampler.
        gl.glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY,
                               anisotropic ? static_cast<float>(ss[D3DTSS_MAXANISOTROPY]) : 1.0f);
    }
}

// The cascade: the first stage whose colour operation is DISABLE turns its
// unit and every later one off.
void Direct3DDevice::ApplyStages(bool transformed) {
    const GlApi& gl = Owner()->Gl();
    live_stages_ = 0;
    // Counts the stages up to the first DISABLE. Later stages stay off even when their own
    // operation is set: with MODULATE, DISABLE, MODULATE, only one stage is live.
    while (live_stages_ < kTextureStages && state_.stage_states[live_stages_][D3DTSS_COLOROP] != D3DTOP_DISABLE) {
        ++live_stages_;
    }
    for (size_t stage = 0; stage < kTextureStages; ++stage) {
        // A unit already switched off stays so until a stage goes live on it.
        if (stage >= live_stages_ && unit_off_[stage]) continue;
        gl.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
        if (stage < live_stages_) {
            ApplyStage(stage, transformed);
            unit_off_[stage] = false;
            continue;
        }
        // The unit keeps its combiners, matrix and texture binding while off, so known and texture
        // stay in the record and a stage coming back sends only what differs. Generation is really
        // switched off here, hence generate goes to 0.
        gl.glDisable(GL_TEXTURE_2D);
        gl.glDisable(GL_TEXTURE_GEN_S);
        gl.glDisable(GL_TEXTURE_GEN_T);
        gl.glDisable(GL_TEXTURE_GEN_R);
        bound_textures_[stage] = 0;
        unit_off_[stage] = true;
        sent_stages_[stage].enabled = false;
        sent_stages_[stage].generate = 0;
    }
    gl.glActiveTexture(GL_TEXTURE0);
}

// A texture's pixels may change under a bound stage without the device
// hearing of it, and a surface may get a new GL name: both are caught here.
void Direct3DDevice::RefreshTextures() {
    const GlApi& gl = Owner()->Gl();
    for (size_t stage = 0; stage < live_stages_; ++stage) {
        Surface* surface = state_.textures[stage];
        // Current means the unit holds the surface's present name and that name holds the present
        // pixels. A stage without a surface is compared with the white texture instead.
        const bool current = surface ? surface->DeviceTexture() == bound_textures_[stage] &&
                                           surface->UploadedChangeCount() == ChainChangeCount(surface)
                                     : white_texture_ == bound_textures_[stage];
        if (current) continue;
        // The unit is selected before TextureOf because an upload binds there. Unit 0 is selected
        // again at the end, as ApplyStages also leaves it.
        gl.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
        bound_textures_[stage] = TextureOf(surface);
        gl.glBindTexture(GL_TEXTURE_2D, bound_textures_[stage]);
        sent_stages_[stage].texture = bound_textures_[stage];
        gl.glActiveTexture(GL_TEXTURE0);
    }
}

void Direct3DDevice::ApplyStage(size_t stage, bool transformed) {
    const GlApi& gl = Owner()->Gl();
    const DWORD* ss = state_.stage_states[stage];
    StageSent& sent = sent_stages_[stage];
    if (!sent.enabled) {
        gl.glEnable(GL_TEXTURE_2D);
        gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        sent.enabled = true;
    }
    // TextureOf runs even if the same surface is still set, because its pixels may need uploading.
    // When that happens the upload binds the same name on this unit, so the comparison below still
    // holds.
    bound_textures_[stage] = TextureOf(state_.textures[stage]);
    if (bound_textures_[stage] != sent.texture) {
        gl.glBindTexture(GL_TEXTURE_2D, bound_textures_[stage]);
        sent.texture = bound_textures_[stage];
    }
    float factor[4];
    ArgbToFloats(state_.render_states[D3DRENDERSTATE_TEXTUREFACTOR], factor);
    if (!sent.known || memcmp(factor, sent.factor, sizeof(factor)) != 0) {
        gl.glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
        memcpy(sent.factor, factor, sizeof(factor));
    }
    const DWORD combiners[6] = {ss[D3DTSS_COLOROP], ss[D3DTSS_COLORARG1], ss[D3DTSS_COLORARG2],
                                ss[D3DTSS_ALPHAOP], ss[D3DTSS_ALPHAARG1], ss[D3DTSS_ALPHAARG2]};
    if (!sent.known || memcmp(combiners, sent.combiners, sizeof(combiners)) != 0) {
        SetCombiner(gl, false, combiners[0], combiners[1], combiners[2]);
        SetCombiner(gl, true, combiners[3], combiners[4], combiners[5]);
        memcpy(sent.combiners, combiners, sizeof(combiners));
    }

    // Generated coordinates, in camera space.
    const DWORD generate = transformed ? 0 : ss[D3DTSS_TEXCOORDINDEX] >> 16;
    if (!sent.known || generate != sent.generate) SetCoordinateGeneration(generate);
    sent.generate = generate;

    // Direct3D pads (u, v) with 1 and generated (x, y, z) with 1, and takes
    // two outputs without a divide; GL pads (s, t, 0, 1) and divides by q.
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Other transform flags leave the identity in place, whatever matrix was set for the stage.
    if (ss[D3DTSS_TEXTURETRANSFORMFLAGS] == D3DTTFF_COUNT2) {
        const float* m = Floats(state_.texture[stage]);
        memset(matrix, 0, sizeof(matrix));
        matrix[0] = m[0];
        matrix[1] = m[1];
        matrix[4] = m[4];
        matrix[5] = m[5];
        if (generate == 0) {
            // With (u, v, 1) as input the third row is the translation, while GL's (s, t, 0, 1)
            // finds it in the fourth, so the row moves. An _31 of 0.25 thus shifts u by 0.25.
            // Generated coordinates fill all three components, so in that case rows three and four
            // keep their places.
            matrix[12] = m[8];
            matrix[13] = m[9];
        } else {
            matrix[8] = m[8];
            matrix[9] = m[9];
            matrix[12] = m[12];
            matrix[13] = m[13];
        }
        // The third and fourth outputs are otherwise 0, so q comes out as 1 and GL's divide
        // changes nothing.
        matrix[15] = 1.0f;
    }
    if (!sent.known || memcmp(matrix, sent.matrix, sizeof(matrix)) != 0) {
        gl.glMatrixMode(GL_TEXTURE);
        gl.glLoadMatrixf(matrix);
        // Back to the modelview, which ApplyTransforms leaves selected.
        gl.glMatrixMode(GL_MODELVIEW);
        memcpy(sent.matrix, matrix, sizeof(matrix));
    }
    sent.known = true;
}

// On the active unit.
void Direct3DDevice::SetCoordinateGeneration(DWORD generate) {
    const GlApi& gl = Owner()->Gl();
    const GLenum coordinates[3] = {GL_S, GL_T, GL_R};
    const GLenum enables[3] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R};
    for (int c = 0; c < 3; ++c) {
        // All three coordinates are switched together, so none is left generating from an earlier
        // mode.
        if (generate == 0) {
            gl.glDisable(enables[c]);
            continue;
        }
        gl.glEnable(enables[c]);
        if (generate == (D3DTSS_TCI_CAMERASPACENORMAL >> 16)) {
            gl.glTexGeni(coordinates[c], GL_TEXTURE_GEN_MODE, GL_NORMAL_MAP);
        } else if (generate == (D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR >> 16)) {
            gl.glTexGeni(coordinates[c], GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
        } else {
            // Eye planes are taken through the modelview in force: give the
            // identity planes under an identity modelview.
            float plane[4] = {0, 0, 0, 0};
            // Row c of the identity: S takes the camera-space x, T the y and R the z.
            plane[c] = 1.0f;
            gl.glMatrixMode(GL_MODELVIEW);
            // The push and pop keep World * View, which ApplyTransforms has loaded before the
            // stages are sent in the same update.
            gl.glPushMatrix();
            gl.glLoadIdentity();
            gl.glTexGeni(coordinates[c], GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
            gl.glTexGenfv(coordinates[c], GL_EYE_PLANE, plane);
            gl.glPopMatrix();
        }
    }
}

void Direct3DDevice::ForgetTexture(GLuint texture) {
    for (StageSent& sent : sent_stages_) {
        // ApplyStage skips the bind when the name equals the one last sent. If GL gave the same
        // name to a new texture, the unit would stay unbound, so the record is set to 0, which no
        // texture has.
        if (sent.texture == texture) sent.texture = 0;
    }
}

void Direct3DDevice::ForgetArraySetup() {
    arrays_known_ = false;
    bound_array_buffer_ = 0;
    Owner()->Gl().glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Direct3DDevice::BindArrayBuffer(GLuint buffer) {
    if (buffer == bound_array_buffer_) return;
    Owner()->Gl().glBindBuffer(GL_ARRAY_BUFFER, buffer);
    bound_array_buffer_ = buffer;
}

void Direct3DDevice::SetVertexArrays(const DrawSource& source, bool transformed, bool from_buffer) {
    const GlApi& gl = Owner()->Gl();
    VertexLayout layout;
    LayoutOf(source.fvf, &layout);
    const auto stride = static_cast<GLsizei>(layout.stride);
    ArraySetup setup{};
    setup.fvf = source.fvf;
    // A buffer's vertices are read from the start of its GL copy, the draw
    // adding the first vertex to every index.
    const uint8_t* base = source.vertices;
    if (from_buffer) {
        // GlBuffer is handed the record of the bound buffer, so BindArrayBuffer below compares
        // with whatever it leaves there.
        setup.buffer = source.buffer->GlBuffer(&bound_array_buffer_);
        base = nullptr;
    }
    setup.vertices = base;
    for (size_t stage = 0; stage < kTextureStages; ++stage) {
        // A stage reads the vertices' coordinates only when it asks for set 0 and the format has
        // them. The choice is part of the setup, so changing TEXCOORDINDEX alone is enough to set
        // the arrays up again.
        if (layout.tex >= 0 && (state_.stage_states[stage][D3DTSS_TEXCOORDINDEX] & 0xFFFF) == 0) {
            setup.coordinate_stages |= 1u << stage;
        }
    }
    if (transformed) {
        // Clip positions, and w as the fog distance.
        positions_.resize(static_cast<size_t>(source.vertex_count) * 4);
        fog_coordinates_.resize(source.vertex_count);
        const float width = static_cast<float>(state_.render_target->Width());
        const float height = static_cast<float>(state_.render_target->Height());
        for (uint32_t i = 0; i < source.vertex_count; ++i) {
            float* out = positions_.data() + static_cast<size_t>(i) * 4;
            if (source.kept_positions) {
                // Kept positions are already in clip space and are copied unchanged; the
                // pixel-centre shift reaches them through the projection matrix from
                // ApplyTransforms.
                memcpy(out, source.kept_positions + static_cast<size_t>(i) * 4, 4 * sizeof(float));
            } else {
                float v[4];
                memcpy(v, base + static_cast<size_t>(i) * layout.stride, sizeof(v));
                // The fourth float of a pre-transformed vertex is 1/w. If it is 0, or its inverse
                // is not finite, w becomes -1: clipping needs -w <= x <= w, which no x can meet,
                // so the vertex lies outside.
                float w = 1.0f / v[3];
                if (v[3] == 0.0f || !std::isfinite(w)) w = -1.0f;  // clipped away
                // Screen pixels to -1..1, then multiplied by w so that GL's divide gives the same
                // place back while w still drives the perspective. At a width of 640, x = 479.5
                // gives 0.5; with 1/w at 0.5, w is 2 and 1.0 is stored.
                const float x = 2.0f * (v[0] + 0.5f) / width - 1.0f;
                const float y = 1.0f - 2.0f * (v[1] + 0.5f - kFillRuleShift) / height;
                out[0] = x * w;
                out[1] = y * w;
                out[2] = v[2] * w;
                out[3] = w;
            }
            fog_coordinates_[i] = out[3];
        }
        setup.positions = positions_.data();
        setup.fog = fog_coordinates_.data();
    }
    // GL reads memory arrays at the draw, so the same pointers with new
    // contents need nothing new either.
    if (arrays_known_ && setup == arrays_) return;
    arrays_ = setup;
    arrays_known_ = true;
    // Must come before the pointer calls: GL takes a pointer as an offset when a buffer is bound
    // and as an address when 0 is bound.
    BindArrayBuffer(setup.buffer);
    // A field's place: an offset into the bound buffer, or an address.
    const auto at = [&](int offset) -> const void* {
        if (from_buffer) return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
        return base + offset;
    };
    if (transformed) {
        gl.glEnableClientState(GL_VERTEX_ARRAY);
        gl.glVertexPointer(4, GL_FLOAT, 0, positions_.data());
        gl.glEnableClientState(GL_FOG_COORDINATE_ARRAY);
        // Only transformed draws have a fog array; ApplyFog has GL read the fragment's depth for
        // the others, so their branch switches the array off.
        gl.glFogCoordPointer(GL_FLOAT, 0, fog_coordinates_.data());
    } else {
        gl.glEnableClientState(GL_VERTEX_ARRAY);
        gl.glVertexPointer(3, GL_FLOAT, stride, at(0));
        gl.glDisableClientState(GL_FOG_COORDINATE_ARRAY);
    }
    if (layout.normal >= 0) {
        gl.glEnableClientState(GL_NORMAL_ARRAY);
        gl.glNormalPointer(GL_FLOAT, stride, at(layout.normal));
    } else {
        gl.glDisableClientState(GL_NORMAL_ARRAY);
        // With a zero normal N.L is 0, so a format without normals gets only ambient and emissive
        // light, as it does in VertexLighter::Colour.
        gl.glNormal3f(0.0f, 0.0f, 0.0f);
    }
    if (layout.diffuse >= 0) {
        gl.glEnableClientState(GL_COLOR_ARRAY);
        // A D3DCOLOR lies in memory as blue, green, red, alpha on a little-endian machine; GL_BGRA
        // makes GL read the bytes in that order.
        gl.glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, at(layout.diffuse));
    } else {
        gl.glDisableClientState(GL_COLOR_ARRAY);
        gl.glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    for (size_t stage = 0; stage < kTextureStages; ++stage) {
        // The coordinate arrays have their own active unit, apart from glActiveTexture, so walking
        // through it here does not disturb the unit the stages left selected.
        gl.glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
        if (setup.coordinate_stages & (1u << stage)) {
            gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            gl.glTexCoordPointer(2, GL_FLOAT, stride, at(layout.tex));
        } else {
            gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            // A stage without an array would otherwise use the unit's last current coordinate;
            // this fixes it at (0, 0).
            gl.glMultiTexCoord2f(GL_TEXTURE0 + static_cast<GLenum>(stage), 0.0f, 0.0f);
        }
    }
    gl.glClientActiveTexture(GL_TEXTURE0);
}

}  // namespace platform_internal
