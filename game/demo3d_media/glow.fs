uniform float glow;
varying vec3 normal;
void main() {
    float k = 0.5 + 0.5 * abs(normalize(normal).z);
    gl_FragColor = vec4(k * glow, 0.2 + 0.6 * k, 1.0 - k * glow, 1.0);
}
