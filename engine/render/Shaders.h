/*
 * Holds the GLSL source of a mesh program and a quad program as string constants; within a
 * program, the vertex stage's outputs must match the fragment stage's inputs in name and type. For
 * meshes, aPart picks where the placement comes from: 0 reads the instance attributes, and n reads
 * five vectors from uParts starting at (n - 1) * 5, so part 40 uses 195 to 199. Emission's w
 * travels on as the texture switch. Quads arrive with their colours and shape data per corner, and
 * the fragment stage branches on a mode number. Attribute locations and uniform names are the
 * contract with the code that feeds these programs.
 */
#pragma once
// The renderer's two programs, in the one dialect phones and browsers share (GLSL ES 3.00).
// Colours leave the fragment shaders premultiplied by their alpha, so one blend state serves normal and
// additive (alpha 0) light.

namespace eng::shaders {

// A corner is placed by its instance's matrix, or, in a merged batch, by its part's rows in uParts (see
// MergedPart: 200 vectors hold MergedBatch::kMaxParts parts).
inline constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
layout(location = 9) in float aPart;
uniform mat4 uViewProjection;
uniform vec4 uParts[200];
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;
flat out float vTextured;
void main() {
    int part = int(aPart + 0.5) - 1;
    mat4 model;
    vec4 emission;
    if (part < 0) {
        model = mat4(iModel0, iModel1, iModel2, iModel3);
        vColor = iColor;
        emission = iEmission;
    } else {
        int at = part * 5;
        model = transpose(mat4(uParts[at], uParts[at + 1], uParts[at + 2], vec4(0.0, 0.0, 0.0, 1.0)));
        vColor = uParts[at + 3];
        emission = uParts[at + 4];
    }
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vec3 normal = transpose(inverse(mat3(model))) * aNormal;
    // A merged part's normals are turned to unit length before they are interpolated across it.
    if (part >= 0 && dot(normal, normal) > 0.0)
        normal = normalize(normal);
    vNormal = normal;
    vUv = aUv;
    vEmission = emission.rgb;
    vTextured = emission.w;
    gl_Position = uViewProjection * world;
}
)";

// Toy lighting: a wrapped key light, a sky/ground ambient fill, a soft highlight and a rim that lifts
// silhouettes off the sky.
inline constexpr const char* kMeshFragment = R"(#version 300 es
precision highp float;
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmission;
flat in float vTextured;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform sampler2D uTexture;
uniform float uCutout;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 l = -normalize(uLightDirection);
    vec3 v = normalize(uEye - vWorld);
    float ndl = dot(n, l);
    float key = clamp((ndl + 0.25) / 1.25, 0.0, 1.0);
    vec3 ambient = mix(uAmbient * 0.6, uAmbient * 1.1, n.y * 0.5 + 0.5);
    vec4 base = vColor;
    if (vTextured > 0.5)
        base *= texture(uTexture, vUv);
    // Opaque surfaces treat a picture's transparent parts as holes.
    if (uCutout > 0.5) {
        if (base.a < 0.5)
            discard;
        base.a = 1.0;
    }
    vec3 h = normalize(l + v);
    float highlight = pow(max(dot(n, h), 0.0), 48.0) * 0.3 * step(0.0, ndl);
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.3;
    vec3 color = base.rgb * (ambient + uLightColor * key) + uLightColor * highlight
               + rim * (0.5 * uLightColor + 0.5 * uAmbient) + vEmission;
    fragColor = vec4(min(color, vec3(1.0)) * base.a, base.a);
}
)";

// Only the position is transformed; the rest goes through untouched for kQuadFragment to interpret
// by mode. None of these outputs is flat, so each is interpolated across the quad. Values that
// select something, the mode in aParams.w and the picture slot in aExtra.z, must therefore be
// equal at all corners of a quad, or pixels in between would round to some other mode or slot. The
// same goes for sizes and radii. aExtra.xy is meant to differ by corner when corners are rounded:
// interpolation turns it into the pixel's place relative to the box's centre.
inline constexpr const char* kQuadVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;
layout(location = 4) in vec4 aExtra;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
out vec4 vParams;
out vec4 vExtra;
void main() {
    vUv = aUv;
    vColor = aColor;
    vParams = aParams;
    vExtra = aExtra;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kQuadFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec4 vParams;
in vec4 vExtra;
uniform sampler2D uPictures[14];
uniform sampler2D uFont;
out vec4 fragColor;
// A sampler array takes only constant indices. The slopes are taken where every pixel takes them,
// outside the branches on a quad's mode and slot.
vec4 picture(int slot, vec2 uv, vec2 dx, vec2 dy) {
    if (slot == 0)
        return textureGrad(uPictures[0], uv, dx, dy);
    if (slot == 1)
        return textureGrad(uPictures[1], uv, dx, dy);
    if (slot == 2)
        return textureGrad(uPictures[2], uv, dx, dy);
    if (slot == 3)
        return textureGrad(uPictures[3], uv, dx, dy);
    if (slot == 4)
        return textureGrad(uPictures[4], uv, dx, dy);
    if (slot == 5)
        return textureGrad(uPictures[5], uv, dx, dy);
    if (slot == 6)
        return textureGrad(uPictures[6], uv, dx, dy);
    if (slot == 7)
        return textureGrad(uPictures[7], uv, dx, dy);
    if (slot == 8)
        return textureGrad(uPictures[8], uv, dx, dy);
    if (slot == 9)
        return textureGrad(uPictures[9], uv, dx, dy);
    if (slot == 10)
        return textureGrad(uPictures[10], uv, dx, dy);
    if (slot == 11)
        return textureGrad(uPictures[11], uv, dx, dy);
    if (slot == 12)
        return textureGrad(uPictures[12], uv, dx, dy);
    return textureGrad(uPictures[13], uv, dx, dy);
}
float roundedBox(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    vec2 dx = dFdx(vUv);
    vec2 dy = dFdy(vUv);
    int mode = int(vParams.w + 0.5);
    vec4 c = vColor;
    float additive = 0.0;
    if (mode == 2) {
        float sd = (texture(uFont, vUv).r - 128.0 / 255.0) * vParams.y;
        float w = max(fwidth(sd), 1e-3) * 0.75;
        float fill = clamp(sd / w + 0.5, 0.0, 1.0);
        float edge = vParams.x > 0.0 ? clamp((sd + vParams.x) / w + 0.5, 0.0, 1.0) : 0.0;
        vec4 o = vExtra;
        float a = c.a * fill + o.a * edge * (1.0 - fill);
        vec3 rgb = c.rgb * c.a * fill + o.rgb * o.a * edge * (1.0 - fill);
        fragColor = vec4(rgb, a);
        return;
    }
    if (mode == 3) {
        if (vParams.y > 0.5) {
            // A solid bit: a square with a darker rim, so it reads as a lump and not a spot of colour.
            float edge = max(abs(vUv.x), abs(vUv.y));
            c.rgb *= edge > 0.8 ? 0.68 : 1.0 - 0.12 * (vUv.x + vUv.y);
        } else {
            float d = length(vUv);
            float a = 1.0 - smoothstep(0.35, 1.0, d);
            c.a *= a;
        }
        additive = vParams.x;
    } else {
        if (mode == 1)
            c *= picture(int(vExtra.z + 0.5), vUv, dx, dy);
        if (vParams.z > 0.0) {
            float d = roundedBox(vExtra.xy, vParams.xy, vParams.z);
            c.a *= clamp(0.5 - d, 0.0, 1.0);
        }
    }
    fragColor = vec4(c.rgb * c.a, c.a * (1.0 - additive));
}
)";

}  // namespace eng::shaders
