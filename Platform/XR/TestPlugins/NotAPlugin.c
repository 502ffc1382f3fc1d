/* A dynamic library without the plug-in entry: the loader must refuse it. */

__attribute__((visibility("default"))) int NotAPluginValue(void)
{
    return 7;
}
