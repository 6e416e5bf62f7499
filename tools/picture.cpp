// The demo's picture, drawn procedurally and deterministically, and written as its file.
#include "tools/picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

static constexpr int WIDTH = 1024;
static constexpr int HEIGHT = 768;
static constexpr int ROW_BYTES = WIDTH * 3; // a multiple of 4: the rows need no padding
static constexpr int HEADER_BYTES = 54;
static constexpr double PI = 3.14159265358979323846;

struct Rgb {
    double r, g, b; // 0..1
};

static Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

static Rgb scale(Rgb a, double f) {
    return {a.r * f, a.g * f, a.b * f};
}

static double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

static double smoothstep(double edge0, double edge1, double v) {
    double t = clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

// Coverage of a pixel by a shape whose signed distance (negative inside) is d.
static double coverage(double d) {
    return clamp01(0.5 - d);
}

struct Leaf {
    double x, y;   // base of the leaf
    double angle;  // direction from base to tip, radians
    double length; // base to tip
    double width;  // greatest half-width
};

struct Flower {
    double x, y;
    double radius;
    double turn; // rotation of the petals, radians
};

// Drawn back to front: leaves, then flowers, so the flower in the middle of the picture,
// the one the demo's views show, lies on top.
static const std::array<Leaf, 9> leaves = {{
    {80, 720, -1.05, 430, 70},
    {300, 770, -1.45, 380, 60},
    {600, 780, -1.85, 420, 75},
    {980, 700, -2.30, 460, 80},
    {1010, 80, 2.60, 420, 70},
    {20, 40, 0.55, 400, 65},
    {470, -10, 1.35, 300, 55},
    {700, 520, -0.35, 300, 52},
    {360, 470, -2.75, 290, 50},
}};

static const std::array<Flower, 7> flowers = {{
    {170, 170, 105, 0.30},
    {860, 170, 95, 1.10},
    {150, 590, 90, 0.70},
    {880, 610, 115, 0.15},
    {520, 675, 70, 0.95},
    {760, 400, 48, 0.50},
    {533, 332, 80, 0.00},
}};

// Foliage behind everything: a cool green that lightens towards the top left, mottled
// by a few slow waves.
static Rgb background(double x, double y) {
    double light = clamp01(1.0 - std::hypot(x - 250.0, y - 120.0) / 1100.0);
    Rgb deep = {0.06, 0.22, 0.13};
    Rgb bright = {0.36, 0.58, 0.34};
    double mottle = 0.5 + 0.25 * std::sin(x * 0.021 + std::sin(y * 0.013) * 2.0) +
                    0.25 * std::sin(y * 0.017 - std::cos(x * 0.011) * 1.7);
    return mix(deep, bright, clamp01(light * 0.85 + mottle * 0.2));
}

// A pointed leaf with a pale midrib and faint side veins.
static void paint_leaf(Rgb& pixel, double x, double y, const Leaf& leaf) {
    double ca = std::cos(leaf.angle), sa = std::sin(leaf.angle);
    double u = (x - leaf.x) * ca + (y - leaf.y) * sa; // along the leaf
    double v = -(x - leaf.x) * sa + (y - leaf.y) * ca;
    // Past its greatest half-width by half a pixel the leaf covers nothing: the test saves
    // the costly shape where it cannot show.
    if (u < 0.0 || u > leaf.length || std::fabs(v) - leaf.width >= 0.5) {
        return;
    }
    double t = clamp01(u / leaf.length);
    double half = leaf.width * std::pow(std::sin(PI * t), 0.8) * (1.0 - 0.25 * t);
    double a = coverage(std::fabs(v) - half);
    if (a <= 0.0) {
        return;
    }
    Rgb dark = {0.08, 0.33, 0.15};
    Rgb light = {0.30, 0.60, 0.25};
    double across = half > 0.0 ? std::fabs(v) / half : 1.0;
    Rgb colour = mix(light, dark, smoothstep(0.0, 1.0, across));
    double midrib = std::exp(-v * v / 3.0);
    colour = mix(colour, Rgb{0.62, 0.80, 0.45}, 0.7 * midrib);
    double vein = std::pow(0.5 + 0.5 * std::cos((u - std::fabs(v) * 1.3) * 0.18), 12.0);
    colour = mix(colour, Rgb{0.45, 0.70, 0.35}, 0.35 * vein * (1.0 - across));
    pixel = mix(pixel, colour, a);
}

// The flower's shadow darkens the leaves below and to the right of it.
static void paint_shadow(Rgb& pixel, double x, double y, const Flower& f) {
    double d = std::hypot(x - f.x - 7.0, y - f.y - 10.0) - f.radius * 0.92;
    pixel = scale(pixel, 1.0 - 0.45 * (1.0 - smoothstep(-12.0, 14.0, d)));
}

// Five broad petals that turn slightly like a pinwheel, blue-violet shading to lavender
// towards the middle, a white star around a violet eye.
static void paint_flower(Rgb& pixel, double x, double y, const Flower& f) {
    double dx = x - f.x, dy = y - f.y;
    double r = std::hypot(dx, dy);
    if (r > f.radius + 2.0) {
        return;
    }
    double theta = std::atan2(dy, dx) + f.turn + 0.35 * r / f.radius;
    double petal = theta * 5.0 / (2.0 * PI);
    double a = petal - std::floor(petal) - 0.5; // -0.5..0.5 across one petal, 0 its middle
    double edge = f.radius * (0.50 + 0.50 * std::pow(std::cos(PI * a), 0.7));
    edge = std::min(edge, f.radius * (0.96 - 0.35 * a * a)); // the blunt petal tip
    double cover = coverage(r - edge);
    if (cover <= 0.0) {
        return;
    }
    double t = r / edge; // 0 in the middle, 1 at the petal's rim
    Rgb rim = {0.38, 0.36, 0.86};
    Rgb body = {0.55, 0.56, 0.97};
    Rgb inner = {0.84, 0.82, 1.00};
    Rgb colour = t > 0.45 ? mix(body, rim, smoothstep(0.45, 1.0, t))
                          : mix(inner, body, smoothstep(0.12, 0.45, t));
    // A darker vein along each petal's middle, and the crease between petals.
    colour = scale(colour, 1.0 - 0.10 * std::exp(-a * a * 180.0) * smoothstep(0.15, 0.5, t));
    colour = scale(colour, 1.0 - 0.25 * smoothstep(0.30, 0.5, std::fabs(a)));
    // The white star: five points reaching between the petals' middles.
    double star = f.radius * (0.17 + 0.10 * std::pow(std::cos(PI * a), 8.0));
    colour = mix(colour, Rgb{0.97, 0.97, 1.0}, coverage(r - star) * 0.95);
    double eye = f.radius * 0.07;
    colour = mix(colour, Rgb{0.33, 0.12, 0.45}, coverage(r - eye));
    colour = mix(colour, Rgb{0.93, 0.85, 0.40}, coverage(r - eye * 0.4));
    pixel = mix(pixel, colour, cover);
}

static Rgb picture_at(double x, double y) {
    Rgb pixel = background(x, y);
    for (const Leaf& leaf : leaves) {
        paint_leaf(pixel, x, y, leaf);
    }
    for (const Flower& f : flowers) {
        paint_shadow(pixel, x, y, f);
        paint_flower(pixel, x, y, f);
    }
    return pixel;
}

static uint8_t to_byte(double v) {
    return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0));
}

static void put32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

static void put16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

int picture_write(const char* path) {
    std::vector<uint8_t> file(HEADER_BYTES + static_cast<size_t>(ROW_BYTES) * HEIGHT);
    uint8_t* h = file.data();
    h[0] = 'B';
    h[1] = 'M';
    put32(h + 2, static_cast<uint32_t>(file.size()));
    put32(h + 10, HEADER_BYTES);
    put32(h + 14, 40); // info header size
    put32(h + 18, WIDTH);
    put32(h + 22, HEIGHT); // positive: bottom row first
    put16(h + 26, 1);      // planes
    put16(h + 28, 24);     // bits per pixel; compression (30) stays 0
    put32(h + 34, static_cast<uint32_t>(ROW_BYTES) * HEIGHT);
    put32(h + 38, 2835); // 72 dpi
    put32(h + 42, 2835);

    for (int y = 0; y < HEIGHT; ++y) {
        uint8_t* row = file.data() + HEADER_BYTES + static_cast<size_t>(HEIGHT - 1 - y) * ROW_BYTES;
        for (int x = 0; x < WIDTH; ++x) {
            // Four samples per pixel smooth the edges of petals and leaves.
            Rgb sum = {0, 0, 0};
            for (int s = 0; s < 4; ++s) {
                Rgb p = picture_at(x + 0.25 + 0.5 * (s & 1), y + 0.25 + 0.5 * (s >> 1));
                sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b};
            }
            row[x * 3] = to_byte(sum.b / 4);
            row[x * 3 + 1] = to_byte(sum.g / 4);
            row[x * 3 + 2] = to_byte(sum.r / 4);
        }
    }

    FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        std::perror(path);
        return 0;
    }
    size_t written = std::fwrite(file.data(), 1, file.size(), out);
    if (std::fclose(out) != 0 || written != file.size()) {
        std::perror(path);
        return 0;
    }
    return 1;
}
