// The resources themselves are attached to this library by qt_add_resources;
// this file only gives the static library an object of its own.
namespace rigwell {
int resourcesLinked() { return 1; }
}  // namespace rigwell
