// mesa_reference [--frames F] [--immediate] [--ppm OUT.ppm] FILE.plg...: the reference point for
// render_scene, drawing the same PLG files with Mesa's off-screen GL (run with
// GALLIUM_DRIVER=llvmpipe and LP_NUM_THREADS=0 to rasterize in the calling thread) at 320 x 200
// RGBA with a depth buffer. Prints "frames=F polys=P us_per_frame=X", P being the polygons handed
// to GL each frame.
#include <GL/gl.h>
#include <GL/osmesa.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "colour/colour.h"
#include "objects/objects.h"
#include "pc/pc.h"
#include "scene.h"
#include "scene_command.h"

using namespace hvr;

namespace {

constexpr int width = 320;
constexpr int height = 200;
constexpr double unit = 536870912.0;  // 1.0 in unit fractions (normals)

// One polygon as GL draws it: corners in world coordinates, one normal, one colour.
struct GL_POLY {
    std::vector<float> corners;  // x, y, z per corner
    float normal[3] = {0, 0, 0};
    float rgb[3] = {0, 0, 0};
};

// The scene flattened into triangle arrays (fans of each polygon), one normal and colour
// repeated at every corner so that flat shading gives one colour per polygon.
struct GL_ARRAYS {
    std::vector<float> position;
    std::vector<float> normal;
    std::vector<float> colour;
    int vertices = 0;
};

// Base colour of a colour word: the brightest shade of its hue in the project's palette
// (or, with hue 0, the palette entry its brightness names).
void base_colour(uint16_t word, float rgb[3]) {
    const int hue = (word & COLOUR_HUE) >> 8;
    const int entry = hue == 0 ? (word & COLOUR_BRIGHTNESS) : 16 * hue + 15;
    uint8_t r = 0, g = 0, b = 0;
    bios_get_dac(static_cast<uint8_t>(entry), &r, &g, &b);
    rgb[0] = static_cast<float>(r) / 63.0f;
    rgb[1] = static_cast<float>(g) / 63.0f;
    rgb[2] = static_cast<float>(b) / 63.0f;
}

std::vector<GL_POLY> scene_polys(const BENCH_SCENE& scene) {
    std::vector<GL_POLY> out;
    for (const OBJECT* obj : scene.objects) {
        for (int i = 0; i < obj->npolygons; ++i) {
            const POLY& p = obj->polygons[i];
            if (p.npoints < 3) {
                continue;
            }
            GL_POLY g;
            for (int k = 0; k < p.npoints; ++k) {
                g.corners.push_back(static_cast<float>(p.points[k]->x));
                g.corners.push_back(static_cast<float>(p.points[k]->y));
                g.corners.push_back(static_cast<float>(p.points[k]->z));
            }
            for (int k = 0; k < 3; ++k) {
                g.normal[k] = static_cast<float>(p.world_normal[k] / unit);
            }
            base_colour(p.color, g.rgb);
            out.push_back(g);
        }
    }
    return out;
}

GL_ARRAYS fan_arrays(const std::vector<GL_POLY>& polys) {
    GL_ARRAYS a;
    for (const GL_POLY& g : polys) {
        const int n = static_cast<int>(g.corners.size() / 3);
        for (int k = 1; k + 1 < n; ++k) {
            for (const int c : {0, k, k + 1}) {
                for (int j = 0; j < 3; ++j) {
                    a.position.push_back(g.corners[static_cast<size_t>(3 * c + j)]);
                    a.normal.push_back(g.normal[j]);
                    a.colour.push_back(g.rgb[j]);
                }
                ++a.vertices;
            }
        }
    }
    return a;
}

// The scene's camera (the viewer's, set_default_camera) in GL's terms, for a camera
// looking along +Z with no turn: the frustum from its window, zoom, aspect and clipping
// distances (x half-width at the near plane hither / zoom over half the window's width, y
// stretched by the aspect over half its height), the eye's offset in the model view. GL
// looks along -Z, so z is mirrored there.
void set_camera(const VIEW& v) {
    const double near_z = v.hither, far_z = v.yon;
    const double zoom = v.zoom / 65536.0, aspect = v.aspect / 65536.0;
    const double half_width = (v.right - v.left + 1) / 2.0;
    const double half_height = (v.bottom - v.top + 1) / 2.0;
    const double x_half = near_z / zoom;
    const double y_half = x_half * (half_height / half_width) / aspect;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-x_half, x_half, -y_half, y_half, near_z, far_z);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(1.0f, 1.0f, -1.0f);
    glTranslatef(static_cast<float>(-v.ex), static_cast<float>(-v.ey), static_cast<float>(-v.ez));
}

void set_state(const VIEW& view, bool cull) {
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glShadeModel(GL_FLAT);
    // Visible faces run counter-clockwise with y downwards, so clockwise in GL's window.
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    if (cull) {
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
    set_camera(view);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat light[4] = {static_cast<float>(view.lx), static_cast<float>(view.ly),
                              static_cast<float>(view.lz), 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
}

void draw_immediate(const std::vector<GL_POLY>& polys) {
    for (const GL_POLY& g : polys) {
        glColor3fv(g.rgb);
        glNormal3fv(g.normal);
        glBegin(GL_POLYGON);
        for (size_t k = 0; k < g.corners.size(); k += 3) {
            glVertex3fv(&g.corners[k]);
        }
        glEnd();
    }
}

void draw_arrays(const GL_ARRAYS& a) {
    glDrawArrays(GL_TRIANGLES, 0, a.vertices);
}

void bind_arrays(const GL_ARRAYS& a) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, a.position.data());
    glNormalPointer(GL_FLOAT, 0, a.normal.data());
    glColorPointer(3, GL_FLOAT, 0, a.colour.data());
}

// The frame buffer as a binary PPM, top row first (GL's rows run bottom to top).
bool write_ppm(const std::string& path, const std::vector<uint8_t>& rgba) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "mesa_reference: cannot write %s\n", path.c_str());
        return false;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            std::fwrite(&rgba[(static_cast<size_t>(y) * width + x) * 4], 1, 3, out);
        }
    }
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    SCENE_OPTIONS options;
    options.program = "mesa_reference";
    options.output_option = "--ppm";
    options.takes_immediate = true;
    SCENE_COMMAND command;
    if (!read_scene_command(argc, argv, options, &command)) {
        return 2;
    }
    const long frames = command.frames;
    const bool immediate = command.immediate;
    const std::string& ppm = command.output;

    bench_graphics_setup();  // loads the palette the base colours come from
    BENCH_SCENE scene;
    if (!load_scene(command.files, &scene)) {
        return 1;
    }
    const std::vector<GL_POLY> polys = scene_polys(scene);
    const GL_ARRAYS arrays = fan_arrays(polys);

    OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (ctx == nullptr) {
        std::fprintf(stderr, "mesa_reference: no OSMesa context\n");
        free_scene(&scene);
        return 1;
    }
    std::vector<uint8_t> buffer(static_cast<size_t>(width) * height * 4);
    if (!OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_BYTE, width, height)) {
        std::fprintf(stderr, "mesa_reference: cannot bind the frame buffer\n");
        OSMesaDestroyContext(ctx);
        free_scene(&scene);
        return 1;
    }
    bind_arrays(arrays);

    // Check of the winding: with the depth test, dropping the back faces must not change
    // the picture of closed objects; a wrong front face would show their insides.
    const auto draw = [&]() {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (immediate) {
            draw_immediate(polys);
        } else {
            draw_arrays(arrays);
        }
        glFinish();
    };
    set_state(scene.view, false);
    draw();
    const std::vector<uint8_t> all_faces = buffer;
    set_state(scene.view, true);
    draw();
    long changed = 0;
    for (size_t i = 0; i < buffer.size(); i += 4) {
        changed += buffer[i] != all_faces[i] || buffer[i + 1] != all_faces[i + 1] ||
                   buffer[i + 2] != all_faces[i + 2];
    }
    if (changed * 100 > width * height) {
        std::fprintf(stderr, "mesa_reference: culling changes %ld pixels: front face wrong?\n",
                     changed);
    }

    const auto start = std::chrono::steady_clock::now();
    for (long f = 0; f < frames; ++f) {
        draw();
    }
    const auto stop = std::chrono::steady_clock::now();
    const double us = std::chrono::duration<double, std::micro>(stop - start).count() / frames;
    print_frame_line(frames, static_cast<long>(polys.size()), us);
    std::fprintf(stderr, "mesa_reference: %s\n",
                 reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    const int status = !ppm.empty() && !write_ppm(ppm, buffer) ? 1 : 0;
    OSMesaDestroyContext(ctx);
    free_scene(&scene);
    return status;
}
