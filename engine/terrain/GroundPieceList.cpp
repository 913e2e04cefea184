/*
 * Keeps triangle fans in a doubly linked list and draws them from first to last. Append,
 * InsertSorted and AppendAll all end in InsertAfter, which allocates the node and has Link splice
 * it in, so links, ends and count change together. The ownership flags are read again whenever a
 * piece is freed, so they must not change while the list holds pieces.
 */
#include "engine/terrain/GroundPieceList.h"

#include <algorithm>
#include <new>

#include "engine/pipeline/RenderStateCache.h"
#include "engine/pipeline/TransformPipeline.h"

namespace {

// Null means either nothing to copy or no memory; AppendAll looks at the source pointer to tell
// the two apart.
UnlitVertex* CopyArray(const UnlitVertex* from, uint32_t count) {
    if (!from) return nullptr;
    UnlitVertex* copy = new (std::nothrow) UnlitVertex[count];
    if (copy) std::copy(from, from + count, copy);
    return copy;
}

}  // namespace

GroundPiece* GroundPieceList::NewPiece(uint32_t vertexCount, float key, UnlitVertex* vertices, UnlitVertex* second) {
    return new (std::nothrow) GroundPiece{vertexCount, key, vertices, second, nullptr, nullptr};
}

void GroundPieceList::Link(GroundPiece* piece, GroundPiece* after) {
    piece->previous = after;
    // Taken before after->next is overwritten below, or the rest of the list would be lost.
    piece->next = after ? after->next : first;
    if (piece->next) piece->next->previous = piece;
    else last = piece;
    if (after) after->next = piece;
    else first = piece;
    ++count;
}

void GroundPieceList::FreeArrays(GroundPiece* piece) {
    if (owns_vertices) delete[] piece->vertices;
    if (owns_second) delete[] piece->second;
}

void GroundPieceList::Clear() {
    for (GroundPiece* piece = first; piece;) {
        GroundPiece* next = piece->next;
        FreeArrays(piece);
        delete piece;
        piece = next;
    }
    first = last = nullptr;
    count = 0;
}

GroundPiece* GroundPieceList::Append(uint32_t vertexCount, float key, UnlitVertex* vertices, UnlitVertex* second) {
    // On an empty list last is null, which InsertAfter takes as the front.
    return InsertAfter(last, vertexCount, key, vertices, second);
}

GroundPiece* GroundPieceList::InsertSorted(uint32_t vertexCount, float key, UnlitVertex* vertices,
                                           UnlitVertex* second) {
    GroundPiece* after = nullptr;
    // Relies on ascending keys. With 1, 3, 5 in the list, a new 3 lands between the 1 and the old
    // 3.
    for (GroundPiece* p = first; p && p->sort_key < key; p = p->next) after = p;
    return InsertAfter(after, vertexCount, key, vertices, second);
}

GroundPiece* GroundPieceList::InsertAfter(GroundPiece* after, uint32_t vertexCount, float key,
                                          UnlitVertex* vertices, UnlitVertex* second) {
    GroundPiece* piece = NewPiece(vertexCount, key, vertices, second);
    if (piece) Link(piece, after);
    return piece;
}

void GroundPieceList::AppendAll(const GroundPieceList& other) {
    for (const GroundPiece* p = other.first; p; p = p->next) {
        UnlitVertex* vertices = owns_vertices ? CopyArray(p->vertices, p->vertex_count) : p->vertices;
        UnlitVertex* second = owns_second ? CopyArray(p->second, p->vertex_count) : p->second;
        bool copied = (!p->vertices || vertices) && (!p->second || second);
        if (copied && Append(p->vertex_count, p->sort_key, vertices, second)) continue;
        // This piece never reached the list, so its copies are freed here; pieces appended before
        // it stay.
        if (owns_vertices) delete[] vertices;
        if (owns_second) delete[] second;
        return;  // out of memory: the rest is not copied
    }
}

void GroundPieceList::Remove(GroundPiece* piece) {
    if (!piece) return;
    if (piece->previous) piece->previous->next = piece->next;
    else first = piece->next;
    if (piece->next) piece->next->previous = piece->previous;
    else last = piece->previous;
    --count;
    FreeArrays(piece);
    delete piece;
}

void GroundPieceList::Draw() const {
    SetCullMode(CullNone);
    // Clipping is left on after the call; only the World matrix is restored.
    SetRenderSwitch(RenderSwitchClipping, 1);
    PushMatrix(MatrixSlotWorld);
    LoadIdentityMatrix(MatrixSlotWorld);
    for (const GroundPiece* p = first; p; p = p->next) DrawTriangleFan(p->vertices, p->vertex_count, VertexKindUnlit);
    PopMatrix(MatrixSlotWorld);
    SetCullMode(CullClockwise);
}
