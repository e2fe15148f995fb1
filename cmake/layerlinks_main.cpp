// The program behind each layer's link check (cmake/Layers.cmake): it is
// only linked, never run. Its link takes in every object of one layer's
// library with the libraries of the layers below it and nothing else.
int main()
{
    return 0;
}
