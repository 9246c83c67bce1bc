// Highlight of the cue ball while it waits to be shot: the picture is tinted by the node colour
// (which pulses between grey and white) and a warm glow breathes over it.
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_time;

void main() {
  vec4 c = texture2D(u_texture, v_texCoord);
  float glow = 0.16 + 0.1 * sin(u_time * 6.0);
  vec3 rgb = c.rgb * v_color.rgb + c.a * v_color.a * glow * vec3(1.0, 0.95, 0.75);
  gl_FragColor = vec4(rgb, c.a * v_color.a);
}
